#include "startmenu/view/StartMenuDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovrika::startmenu {

QString menuText(const char* text) {
    return QCoreApplication::translate("StartMenu", text);
}

std::optional<QString> askLine(const QString& message, const QString& initial, const QString& placeholder,
                               const QString& accept, int fieldWidth) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Tovrika"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(message, &dialog));
    auto* field = new QLineEdit(initial, &dialog);
    field->setPlaceholderText(placeholder);
    field->setFixedSize(fieldWidth, 24);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(accept, QDialogButtonBox::AcceptRole);
    buttons->addButton(menuText("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return field->text();
}

bool askConfirmation(const QString& message, const QString& informative, const QString& accept) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
    box.addButton(menuText("Cancel"), QMessageBox::RejectRole);
    box.activateWindow();
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace tovrika::startmenu
