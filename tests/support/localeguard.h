#pragma once
// Sets QLocale's default for one test and restores the previous one.

#include <QLocale>

class TLocaleGuard
{
public:
    explicit TLocaleGuard(const QLocale& L)
        : Saved(QLocale())
    {
        QLocale::setDefault(L);
    }
    ~TLocaleGuard() { QLocale::setDefault(Saved); }
    TLocaleGuard(const TLocaleGuard&) = delete;
    TLocaleGuard& operator=(const TLocaleGuard&) = delete;

private:
    QLocale Saved;
};

inline QLocale PointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
inline QLocale CommaLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}
