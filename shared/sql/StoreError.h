#pragma once

#include <QString>
#include <stdexcept>

// A failed database operation, with a German text fit for an error box.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
