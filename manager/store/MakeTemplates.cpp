// Writes Korvane.abs, Korvane.cfg and Gruppeneinteilung.abs into the folder given as argument.
#include "manager/store/Schema.h"
#include "manager/store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <cstdio>

namespace {
bool write(const QString &path, Schema::Kind kind)
{
    const QString temp = path + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(temp);
        if (!db.open())
            return false;
        try {
            Schema::create(db, kind);
        } catch (const StoreError &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.message()));
            db.close();
            return false;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(path);
    QFile::remove(path);
    return QFile::rename(temp, path);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    const bool ok =
        write(dir.filePath(QStringLiteral("Korvane.abs")), Schema::Kind::Tournament) &&
        write(dir.filePath(QStringLiteral("Korvane.cfg")), Schema::Kind::Config) &&
        write(dir.filePath(QStringLiteral("Gruppeneinteilung.abs")), Schema::Kind::Station);
    return ok ? 0 : 1;
}
