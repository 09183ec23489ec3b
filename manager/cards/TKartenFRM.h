#pragma once

#include "manager/core/cards/CardPrintRun.h"
#include "manager/core/cards/CardRules.h"
#include "manager/core/cards/TKReportFRM.h"
#include "manager/store/Records.h"
#include "manager/ui/ChildWindow.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class ScannerInput;
namespace Print {
class PagePreview;
class PrintSink;
} // namespace Print

// The printing desk of the score cards: which archers get a card (all, those in groups, the one
// shown, one group or the newly added), for which day, how many copies and on which printer, or
// a blank card; a preview with one page per archer; and the print run, one job per card, that
// clears the archers' marks as newly added.
class TKartenFRM : public ChildWindow {
    Q_OBJECT
public:
    // Where a print run goes: the sink and when the handled archers lose their mark.
    struct Output {
        std::unique_ptr<Print::PrintSink> sink;
        CardPrintRun::Marks marks = CardPrintRun::Marks::EachCard;
    };
    // Makes the output for the printer chosen in `Drucker`; none when the user called the run off
    // (a cancelled file dialog).
    using OutputFactory = std::function<std::optional<Output>(const QString &printer)>;

    TKartenFRM(Session &session, MainServices &services, QWidget *parent = nullptr);
    ~TKartenFRM() override;

    // Replaces the system printers and the PDF file (tests).
    void setOutputFactory(OutputFactory factory) { m_outputFactory = std::move(factory); }

    CardRules::Selection selection() const;
    int day() const { return m_day; }
    bool isPrinting() const { return m_printing; }
    // The number of archers in the current selection (the last page of the preview).
    int pageMaximum() const { return m_pageMax; }
    // The archer on the page shown; none in an empty selection.
    std::optional<Archer> currentArcher() const;
    const TKReportFRM &card() const { return m_card; }

    // Handlers.
    void RBClick(CardRules::Selection selection);
    void GruppenChange(int index);
    void VorschauSeiteChange(int page);
    void NoNameClick(bool checked);
    void TagChange(int index);
    void DruckerChange(int index);
    void ResetClick();
    void DruckenClick();

    void FormShow() override;
    void FormActivate() override;

signals:
    // A print run ended; false when it stopped at an error.
    void printRunFinished(bool ok);

protected:
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    QRadioButton *radio(CardRules::Selection selection) const;
    bool loadArchers();
    // Reads the archers again and brings counts, group list and selection up to date.
    void reloadSelection();
    void archersChanged();
    void applySelection(CardRules::Selection selection);
    void applyFilter(CardRules::Selection selection);
    void fillGruppen();
    void fillDrucker();
    void setPageMaximum(int n);
    void showPage(int page);
    void refreshPreview();
    // The desk's tokens, read anew from the file; none without a tournament.
    GroupAccesses::CardTokens *cardTokens();
    // The link a card of `archer` carries when printed now; "" when live results are off.
    QString phoneLink(const Archer &archer);
    // The status bar says when a run's cards go out without their QR code, and why.
    void sayWhetherLinked(const QList<CardRules::Step> &steps);
    void placeGruppen();
    void setPrintingLook(bool printing, int cards);
    void runProgress(int i, int n);
    void runFinished(bool ok);
    void abortRun();
    std::optional<Output> defaultOutput(const QString &printer);
    QString proposedPdfPath() const;

    QLabel *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *Drucken = nullptr;
    QLabel *Label1 = nullptr;
    QSpinBox *Exemplare = nullptr;
    QCheckBox *NoName = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *Drucker = nullptr;
    QProgressBar *Drucke = nullptr;
    QLabel *Label4 = nullptr;
    QButtonGroup *m_radios = nullptr;
    QRadioButton *RB1 = nullptr;
    QRadioButton *RB5 = nullptr;
    QRadioButton *RB2 = nullptr;
    QRadioButton *RB3 = nullptr;
    QComboBox *Gruppen = nullptr;
    QWidget *m_rb3Row = nullptr; // RB3 with Gruppen over the blanks of its caption
    QRadioButton *RB4 = nullptr;
    QToolButton *Reset = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label3 = nullptr;
    QSpinBox *VorschauSeite = nullptr;
    QLabel *Label6 = nullptr;
    QComboBox *Tag = nullptr;
    Print::PagePreview *Preview = nullptr;
    ScannerInput *m_scanner = nullptr;

    TKReportFRM m_card;
    TournamentSettings m_tournament; // Name, Dauer and the target list `Ziele`
    QList<Archer> m_archers;         // every archer, ByGruppe order
    QList<Archer> m_selected;        // the current selection
    int m_current = -1;              // index into m_selected
    int m_pageMax = 0;
    int m_day = CardRules::FirstDay;
    int m_groupIndex = 0; // last chosen entry of Gruppen
    bool m_printing = false;

    OutputFactory m_outputFactory;
    std::unique_ptr<Print::PrintSink> m_sink;
    QPointer<CardPrintRun> m_run;
    // The tokens of the preview and the runs, so that a card prints with the link shown.
    std::unique_ptr<GroupAccesses::CardTokens> m_tokens;
    QString m_runPrinter;
};
