#pragma once

#include "manager/store/PhoneScoringTables.h"

#include <QList>
#include <QMap>
#include <optional>

// What the kept entries say about one archer's day: the phones' values, the card's day total and
// the desk's last choice between them. The paper card is the record: once the desk has taken a
// card total, the day shows it, and a phone entry only shows a difference to it. Before that
// the day shows the phones' sum.
class DayRecord {
public:
    // How the desk took a card total; kept as the entry's device.
    static const QString kTyped;      // typed as the day total
    static const QString kCalculator; // the day's sum of the card's values in the calculator
    static const QString kFile;       // a day total found in the file

    // The entries of one archer and day in arrival order.
    static DayRecord of(const QList<ScoreEntry> &entries);
    // Takes the next entry of the day into account.
    void add(const ScoreEntry &entry);

    bool hasPhoneValues() const { return !m_phone.isEmpty(); }
    // Target → the phones' latest value.
    const QMap<int, int> &phoneValues() const { return m_phone; }
    int phoneSum() const;
    // The card's day total; empty before the desk took one or after it deleted it.
    std::optional<int> card() const { return m_card; }
    // The day's per-target rows hold the card's values (entered in the calculator): a phone's
    // value no longer goes into them. Until then they hold the phones' values.
    bool rowsHoldCard() const { return m_rowsHoldCard; }

    // The desk chose between exactly the phone's and the card's totals the day has now.
    bool settled() const;
    // The value the archer's day column shows: the card's total, or the phones' sum where there
    // is no card total yet or the desk chose the phones' total of now; empty when neither exists.
    std::optional<int> standing() const;
    // The phones' sum and the card's total differ and the desk has not settled that.
    bool open() const;
    // The phones have entered values for the day but the desk has no card total for it yet.
    bool awaitingCard() const { return hasPhoneValues() && !m_card; }

    // Whether the day total stored in the archer's row is a card total the entries do not
    // record (typed before they were kept, or written by another program): it differs from
    // what they give. A 0 or nothing on a day without per-target values is no total.
    bool storedIsCard(std::optional<int> stored, bool rowsHaveValues) const;

    // What the phone page shows for `target`: the phones' latest value, else the row's value
    // while the rows are not the card's.
    std::optional<int> shownOnPhone(int target, std::optional<int> row) const;

private:
    struct Choice {
        int phone = 0;
        std::optional<int> card;
        int value = 0;
    };
    bool phoneChosen() const;

    QMap<int, int> m_phone;
    std::optional<int> m_card;
    std::optional<Choice> m_choice;
    bool m_rowsHoldCard = false;
};
