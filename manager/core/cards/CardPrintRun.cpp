#include "manager/core/cards/CardPrintRun.h"

#include "manager/core/cards/CardComposer.h"
#include "manager/print/PrintSink.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QTimer>

CardPrintRun::CardPrintRun(TournamentFile &file, const TournamentSettings &tournament,
                           TKReportFRM &card, Print::PrintSink &sink,
                           const QList<CardRules::Step> &steps, int copies, Marks marks,
                           QObject *parent)
    : QObject(parent), m_file(file), m_tournament(tournament), m_card(card), m_sink(sink),
      m_steps(steps), m_copies(qMax(1, copies)), m_marks(marks)
{
}

void CardPrintRun::setPhoneLinks(int cardDay, GroupAccesses::CardTokens *tokens)
{
    m_cardDay = cardDay;
    m_tokens = nullptr;
    m_ownTokens.reset();
    const std::optional<GroupAccesses::Served> served = GroupAccesses::served();
    if (!served)
        return;
    m_tokens = tokens ? tokens : &m_ownTokens.emplace(*served, m_file);
    m_tokens->setServed(*served);
}

void CardPrintRun::start()
{
    QTimer::singleShot(0, this, &CardPrintRun::next);
}

bool CardPrintRun::run()
{
    while (!m_finished)
        if (!step())
            break;
    return ok();
}

void CardPrintRun::next()
{
    if (step() && !m_finished)
        QTimer::singleShot(0, this, &CardPrintRun::next);
}

bool CardPrintRun::step()
{
    if (m_finished)
        return false;
    if (m_next >= m_steps.size()) {
        complete();
        return false;
    }
    const CardRules::Step &s = m_steps.at(m_next);
    emit progress(m_next + 1, count());
    // Each card is made from the archer's row as stored now: a group moved on the station since
    // the run was planned prints with the group the archer is in.
    std::optional<Archer> archer = s.archer;
    if (archer) {
        try {
            archer = m_file.archer(archer->id);
        } catch (const StoreError &e) {
            fail(e.message());
            return false;
        }
        if (!archer) {
            // Deleted meanwhile: no card, and no mark to clear.
            ++m_next;
            return true;
        }
    }
    if (s.print) {
        CardComposer::compose(m_card, m_tournament, archer ? &*archer : nullptr);
        QString link;
        if (m_tokens && archer) {
            const QPair<int, int> access =
                GroupAccesses::cardAccess(*archer, m_tournament.dauer, m_cardDay);
            link = m_tokens->linkFor(access.first, access.second);
            m_accesses.insert(access);
        }
        m_card.setPhoneLink(link);
        QString error;
        if (!m_sink.printJob({m_card.page(m_day)}, m_copies, &error)) {
            fail(error);
            return false;
        }
        ++m_printed;
    }
    const bool clears = s.clearsMark && s.archer;
    if (clears && m_marks == Marks::AtTheEnd)
        m_handled.append(s.archer->id);
    if (m_marks == Marks::EachCard && (clears || m_tokens)) {
        // The card is gone to the printer: its token and its mark are written together.
        try {
            m_file.db().transaction([&] {
                if (m_tokens)
                    m_tokens->write(m_accesses);
                if (clears)
                    m_file.setPrintMarks({s.archer->id}, false);
            });
        } catch (const StoreError &e) {
            fail(e.message());
            return false;
        }
    }
    ++m_next;
    return true;
}

void CardPrintRun::complete()
{
    // The marks go only when the output is complete, and the output only when the marks could
    // be written: a failure of either leaves both as they were.
    try {
        m_file.db().transaction([&] {
            m_file.setPrintMarks(m_handled, false);
            if (m_tokens)
                m_tokens->write(m_accesses);
            QString error;
            if (!m_sink.finish(&error))
                throw StoreError(error);
        });
    } catch (const StoreError &e) {
        fail(e.message());
        return;
    }
    m_finished = true;
    emit finished(true);
}

void CardPrintRun::fail(const QString &error)
{
    m_error = error.isEmpty() ? QStringLiteral("Der Druck ist fehlgeschlagen.") : error;
    m_finished = true;
    emit finished(false);
}
