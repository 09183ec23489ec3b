#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Asks before an implausible value is stored. Each value typed is asked about once: refused, the
// same value for the same cell is refused again without a question (the views commit an editor
// more than once on the way to another cell) until the window has given it back to its cell
// for correction.
class PlausibilityGate {
public:
    // Whether to store `value` although `why` says it cannot be right.
    using Ask = std::function<bool(const QString &why, int value)>;
    void setAsk(Ask ask) { m_ask = std::move(ask); }

    // True when `value` may be stored in the cell `cell` (any key naming it): it is plausible
    // (`why` empty), nobody is there to ask, or the user said "Ja".
    bool allows(const QString &cell, std::optional<int> value, const std::optional<QString> &why);
    // The refused value is back in its cell; storing it again asks again.
    void release() { m_refused.reset(); }

    // The question of the results desk and the calculator, answered by the user.
    static bool askUser(QWidget *parent, const QString &why, int value);

private:
    Ask m_ask;
    bool m_asking = false;
    std::optional<std::pair<QString, int>> m_refused;
};
