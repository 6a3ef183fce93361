#include "calculator/tools/ToolModes.h"
#include "app/WebContent.h"

#include "calculator/tools/ToolViews.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/Paths.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace tovrika {

ToolDialogs ToolDialogs::system() {
    return ToolDialogs{
        [](QWidget* parent, const QString& title) { return QFileDialog::getOpenFileName(parent, title); },
        [](QWidget* parent, const QString& proposed) {
            QFileDialog dialog(parent);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.selectFile(QDir(platform::Paths::home()).filePath(proposed));
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().first()
                       : QString();
        },
        [](QWidget* parent, const QString& start) {
            QFileDialog dialog(parent);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setDirectory(start);
            dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("ShellMode", "Choose"));
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().first()
                       : QString();
        },
        [](QWidget* parent, const QString& message) { QMessageBox::warning(parent, QString(), message); },
    };
}

QColor calcEditorBackground(const QWidget* widget) {
    return CalcSkin::editorBackground().resolved(CalcSkin::isLight(CalcSkin::effectiveAppearance(widget)));
}

void registerSpreadsheetPage(ModeBuilderTable& table, ToolDialogs& dialogs,
                             std::function<WebContent*()> webContent) {
    table.add(CalcMode::table, ModeBuilder{[webContent, &dialogs](CalculatorWindowController& w,
                                                                  CalculatorWindowParts&, QWidget* body) {
                                               if (auto* web = webContent ? webContent() : nullptr)
                                                   web->buildSpreadsheetBody(w, body, dialogs);
                                           },
                                           {},
                                           {},
                                           {}});
}

void registerToolModes(ModeBuilderTable& table, ToolDialogs& dialogs, ToolServices services) {
    table.add(CalcMode::viewer,
              ModeBuilder{[&dialogs, &pasteboard = services.pasteboard](
                              CalculatorWindowController& w, CalculatorWindowParts&, QWidget* body) {
                              buildViewerBody(w, body, dialogs, pasteboard);
                          },
                          {},
                          {},
                          {}});
    table.add(CalcMode::matrix, ModeBuilder{[](CalculatorWindowController& w, CalculatorWindowParts&,
                                               QWidget* body) { buildMatrixBody(w, body); },
                                            {},
                                            {},
                                            {}});
    table.add(CalcMode::shell,
              ModeBuilder{[&dialogs, &processes = services.processes](CalculatorWindowController& w,
                                                                      CalculatorWindowParts&, QWidget* body) {
                              ShellSession::of(w, dialogs, processes).buildBody(body);
                          },
                          {},
                          {},
                          {}});
}

} // namespace tovrika
