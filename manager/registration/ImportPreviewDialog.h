#pragma once

#include "manager/core/registration/RegistrationImport.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// Shows what an import of registrations would add and what is wrong with the file, before
// anything is written. "Importieren" accepts, "Abbrechen" rejects.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ImportPreviewDialog(const QString &fileName, const RegistrationImport::Preview &preview,
                        QWidget *parent = nullptr);

    QTableWidget *rows() const { return m_rows; }
    QListWidget *problems() const { return m_problems; }
    QPushButton *importButton() const { return m_import; }

private:
    QTableWidget *m_rows;
    QListWidget *m_problems;
    QPushButton *m_import;
};
