#pragma once

#include "manager/core/evaluation/TeamRanking.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/print/Page.h"
#include "manager/print/PrintSink.h"

#include <QList>
#include <QString>
#include <optional>

class TournamentFile;

// The team list as it prints and as the desk shows it: the teams of one bow or of all.
struct TeamList {
    QString heading; // "Mannschaftswertung " + tournament name
    QString organiser;
    QString classLine; // the chosen bow and the team size
    int size = TeamRanking::kDefaultSize;
    QList<TeamRanking::Team> teams;

    // Reads the teams of the open tournament; writes nothing. Throws StoreError.
    static TeamList read(TournamentFile &file, int size, const std::optional<QString> &bogen = {});
};

// The printed team list "Mannschaftswertung": A4 portrait in the look of the result list, the
// title band on the first page, then one block per bow and in it one framed block per team: its
// place, club and total in bold, its members (name, class, total) below. A team is never split
// across pages. The pages are finished as every list's are (ListPage).
class TMannschaftRPT {
public:
    void setList(const TeamList &list) { m_list = list; }
    const TeamList &list() const { return m_list; }
    void setLook(const PrintLook &look) { m_look = look; }

    QList<Print::Page> pages() const;
    // Prints one copy as one job of `sink`. False with a German `error` when it failed.
    bool print(Print::PrintSink &sink, QString *error) const;
    // Prints one copy into the PDF file `pdfPath`, which appears only when it is complete.
    bool printPdf(const QString &pdfPath, QString *error) const;

private:
    TeamList m_list;
    PrintLook m_look;
};
