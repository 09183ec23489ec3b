/*
 * Decides whether an entered value may be stored, putting an implausible one to the user through a
 * callback and remembering the last refusal so that repeated commits stay silent.
 */
#include "manager/results/PlausibilityGate.h"

#include "manager/core/results/ResultsRules.h"
#include "manager/ui/Dialogs.h"

bool PlausibilityGate::allows(const QString &cell, std::optional<int> value,
                              const std::optional<QString> &why)
{
    if (!why || !value || !m_ask)
        return true;
    // The editor loses the focus to the question and commits once more: not asked twice.
    if (m_asking)
        return false;
    // Only the latest refusal is held: once 700 is refused for a cell, 700 there fails silently,
    // while 70 is judged afresh.
    if (m_refused && m_refused->first == cell && m_refused->second == *value)
        return false;
    m_asking = true;
    const bool yes = m_ask(*why, *value);
    m_asking = false;
    if (yes)
        m_refused.reset();
    else
        m_refused = std::pair(cell, *value);
    return yes;
}

bool PlausibilityGate::askUser(QWidget *parent, const QString &why, int value)
{
    return Dialogs::question(parent, ResultsRules::kImplausibleTitle,
                             ResultsRules::storeAnywayQuestion(why, value)) == QMessageBox::Yes;
}
