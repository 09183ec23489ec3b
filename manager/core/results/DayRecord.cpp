#include "manager/core/results/DayRecord.h"

const QString DayRecord::kTyped = QStringLiteral("Tagessumme");
const QString DayRecord::kCalculator = QStringLiteral("Punkterechner");
const QString DayRecord::kFile = QStringLiteral("Datei");

DayRecord DayRecord::of(const QList<ScoreEntry> &entries)
{
    DayRecord r;
    for (const ScoreEntry &e : entries)
        r.add(e);
    return r;
}

void DayRecord::add(const ScoreEntry &e)
{
    switch (e.source) {
    case ScoreEntry::Source::Phone:
        if (e.nr)
            m_phone.insert(*e.nr, e.wert);
        return;
    case ScoreEntry::Source::Card:
        if (e.nr)
            return;
        m_card = e.wert;
        // A card total taken now asks again, even where it repeats one chosen before.
        m_choice.reset();
        if (e.device == kCalculator)
            m_rowsHoldCard = true;
        return;
    case ScoreEntry::Source::CardDeleted:
        m_card.reset();
        m_choice.reset();
        return;
    case ScoreEntry::Source::Desk:
        if (e.nr)
            return;
        // Files from before card totals were kept held the card's total in the archer's row
        // only: a choice of anything but the phones' sum was the choice of that total.
        if (!m_card && e.wert != phoneSum())
            m_card = e.wert;
        m_choice = Choice{phoneSum(), m_card, e.wert};
        // Choosing the phones puts their values back into the rows.
        if (e.wert == phoneSum() && e.wert != m_card)
            m_rowsHoldCard = false;
        return;
    case ScoreEntry::Source::Unknown:
        return;
    }
}

int DayRecord::phoneSum() const
{
    int s = 0;
    for (int v : m_phone)
        s += v;
    return s;
}

bool DayRecord::settled() const
{
    return m_choice && m_choice->phone == phoneSum() && m_choice->card == m_card;
}

bool DayRecord::phoneChosen() const
{
    return settled() && m_choice->value == m_choice->phone && m_choice->value != m_card;
}

std::optional<int> DayRecord::standing() const
{
    if (m_card && !phoneChosen())
        return m_card;
    if (hasPhoneValues())
        return phoneSum();
    return std::nullopt;
}

bool DayRecord::open() const
{
    return m_card && hasPhoneValues() && phoneSum() != *m_card && !settled();
}

bool DayRecord::storedIsCard(std::optional<int> stored, bool rowsHaveValues) const
{
    if (!stored || stored == standing())
        return false;
    // The 0 a take-over without values leaves.
    return standing() || *stored != 0 || rowsHaveValues;
}

std::optional<int> DayRecord::shownOnPhone(int target, std::optional<int> row) const
{
    const auto it = m_phone.constFind(target);
    if (it != m_phone.cend())
        return *it;
    return m_rowsHoldCard ? std::nullopt : row;
}
