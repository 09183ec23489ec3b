#pragma once

#include "manager/core/cards/CardRules.h"
#include "manager/core/cards/TKReportFRM.h"
#include "manager/core/phone/GroupAccesses.h"
#include "manager/store/Records.h"

#include <QDate>
#include <QObject>

class TournamentFile;
namespace Print {
class PrintSink;
}

// A print run of score cards: composes and sends one card after another and clears the marks of
// the archers it handled. Started with start(), it sends one card per turn of the event loop, so
// the window stays responsive and its progress bar moves; run() does the same without returning
// to the event loop in between (the command line).
class CardPrintRun : public QObject {
    Q_OBJECT
public:
    // When the handled archers lose their mark: after each card (a printer, where every card is
    // a job of its own and gone once sent), or all together once the run's output is complete
    // (a PDF file, which exists only when the run finishes).
    enum class Marks { EachCard, AtTheEnd };

    CardPrintRun(TournamentFile &file, const TournamentSettings &tournament, TKReportFRM &card,
                 Print::PrintSink &sink, const QList<CardRules::Step> &steps, int copies,
                 Marks marks, QObject *parent = nullptr);

    int count() const { return int(m_steps.size()); }
    int done() const { return m_next; }
    int printed() const { return m_printed; }
    bool isFinished() const { return m_finished; }
    bool ok() const { return m_finished && m_error.isEmpty(); }
    QString error() const { return m_error; }
    void setPrintingDay(const QDate &day) { m_day = day; }
    // While live results are served, every card carries the link to its group's scoring page
    // for the day the cards are printed for (CardRules::Day). Tokens the run makes are written
    // together with the print marks. The desk hands in the tokens its preview shows, so that
    // the cards print with those links; without, the run keeps tokens of its own.
    void setPhoneLinks(int cardDay, GroupAccesses::CardTokens *tokens = nullptr);

    void start();
    bool run(); // true when every card went out and the marks are written

signals:
    // Before card `i` (1-based) of `n` is composed and sent.
    void progress(int i, int n);
    void finished(bool ok);

private:
    void next();
    bool step();
    void complete();
    void fail(const QString &error);

    TournamentFile &m_file;
    TournamentSettings m_tournament;
    TKReportFRM &m_card;
    Print::PrintSink &m_sink;
    QList<CardRules::Step> m_steps;
    int m_copies;
    Marks m_marks;
    QDate m_day = QDate::currentDate();
    QList<ArcherId> m_handled; // archers whose mark is cleared at the end
    std::optional<GroupAccesses::CardTokens> m_ownTokens;
    GroupAccesses::CardTokens *m_tokens = nullptr; // none: the cards carry no link
    QSet<QPair<int, int>> m_accesses;              // the groups and days of the cards sent
    int m_cardDay = CardRules::FirstDay;
    int m_next = 0;
    int m_printed = 0;
    bool m_finished = false;
    QString m_error;
};
