/*
 * Answers only Acceptable or Invalid, never Intermediate; empty text and a lone sign are accepted
 * while typing.
 */
#include "manager/core/results/PointsValidator.h"

#include "manager/core/results/ResultsRules.h"

PointsValidator::PointsValidator(int maxDigits, QObject *parent)
    : QValidator(parent), m_maxDigits(maxDigits)
{
}

QValidator::State PointsValidator::validate(QString &input, int &) const
{
    return ResultsRules::isAcceptableCellText(input, m_maxDigits) ? Acceptable : Invalid;
}
