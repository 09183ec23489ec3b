#pragma once

#include <QValidator>

// Lets a points editor take a whole number with an optional sign and at most `maxDigits`
// digits, nothing else.
class PointsValidator : public QValidator {
public:
    PointsValidator(int maxDigits, QObject *parent);
    State validate(QString &input, int &position) const override;

private:
    int m_maxDigits;
};
