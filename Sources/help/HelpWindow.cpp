#include "help/HelpWindow.h"
#include "app/Localization.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/EventTaps.h"
#include "ui/MainMenu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

namespace tovrika {
namespace {

// A null item is a line left out.
QString lines(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        if (item) out.append(QString::fromUtf8(item));
    return out.join(QLatin1Char('\n'));
}

// The text keeps an inset of 20 points beside and 18 above and below it.
class HelpTextView : public QTextBrowser {
public:
    explicit HelpTextView(QWidget* parent) : QTextBrowser(parent) { setViewportMargins(20, 18, 20, 18); }
};

} // namespace

bool HelpWindowController::ru(const platform::Defaults* defaults) {
    const QStringList langs = Localization::preferredLanguages(defaults);
    const QString first = langs.isEmpty() ? QStringLiteral("en") : langs.first();
    return first.toLower().startsWith(QLatin1String("ru"));
}

QString HelpWindowController::version(const platform::Bundle* bundle) {
    const QString v = bundle ? bundle->version() : QString();
    return v.isEmpty() ? QStringLiteral("?") : v;
}

QList<HelpSection> HelpWindowController::aboutSections(bool russian, const QString& version, bool copyKeys) {
    const QString product = QStringLiteral("Ostrevan Tovrika ") + version;
    if (russian)
        return {
            {product,
             QString::fromUtf8("Утилита для трея с эмблемой TK: переназначает клавиши и добавляет "
                               "привычки Windows, работает в фоне как агент, только со значком в трее.")},
            {QString::fromUtf8("Что умеет"),
             lines({"• Переключение раскладки по Super+Shift",
                    copyKeys ? "• Копирование, вставка и вырезание по Ctrl-C / V / X" : nullptr,
                    "• Автоматическая правка EN↔RU по словарю и биграммам",
                    "• Три списка слов: всегда русские, всегда английские и без переключения",
                    "• Работа с закрытой крышкой без сна", "• Инверсия прокрутки мыши и трекпада",
                    "• Привязка окон к краям и углам экрана", "• История буфера обмена на 20 записей",
                    "• Снимки и запись экрана",
                    "• Панель задач с меню «Пуск», избранным с папками, треем и часами с календарём",
                    "• Калькулятор с памятью и любым числом окон", "• Диктовка", "• Создание веб-приложений",
                    "• Доработки файлового менеджера и 1С"})},
            {QString::fromUtf8("Автор и связь"),
             QString::fromUtf8("Kolbar. Вопросы и пожелания — на вкладке «Обратная связь» в настройках.")},
        };
    return {
        {product,
         QStringLiteral("A tray utility shown with the TK badge: it remaps keys and adds Windows-style "
                        "habits, running as a background agent with only a tray icon.")},
        {QStringLiteral("Features"),
         lines({"• Super+Shift switches the keyboard layout",
                copyKeys ? "• Ctrl-C / V / X copy, paste and cut" : nullptr,
                "• Automatic EN↔RU correction of words typed in the wrong layout",
                "• Three word lists: always Russian, always English, never switch",
                "• Staying awake with the lid closed, with mouse and trackpad scroll inversion",
                "• Window snapping to screen edges and corners", "• Clipboard history",
                "• Screenshots and screen recording",
                "• A taskbar with Start menu, favourites with folders, tray and a clock with calendar",
                "• A calculator with memory and as many windows as you like", "• Dictation",
                "• Web-app creation", "• File manager and 1C tweaks"})},
        {QStringLiteral("Author"),
         QStringLiteral("Kolbar. Questions and wishes: the Feedback tab of the settings.")},
    };
}

QList<HelpSection> HelpWindowController::helpSections(bool russian, bool copyKeys) {
    if (russian)
        return {
            {QString::fromUtf8("Первый запуск — разрешения"),
             lines(
                 {"На рабочем столе X11 ничего разрешать не нужно: клавиши читаются через XInput, набор идёт "
                  "через XTest, окна видны по подсказкам оконного менеджера.",
                  "• Что внутри чужих окон (поле для диктовки, папка под указателем) сообщает шина "
                  "специальных возможностей; программа сама включает её в своём сеансе. Программы на Qt, "
                  "запущенные раньше, покажут свои элементы после перезапуска;",
                  "• В сеансе Wayland клавиатурные функции не работают: выберите при входе сеанс X11.",
                  "Если функция всё же не включилась, выберите в меню пункт перезапуска."})},
            {QString::fromUtf8("Горячие клавиши"),
             lines({"• Super+Shift — переключить раскладку",
                    copyKeys ? "• Ctrl+C / V / X — копировать, вставить, вырезать" : nullptr,
                    "• Super+\\ или Super+ё — сменить раскладку последнего слова или выделения",
                    "• Alt+D — показать рабочий стол", "• Alt+Shift+S — снимок области экрана",
                    "• Ctrl+Shift+~ — диктовка", "• Ctrl+Super+V — запись экрана, окна или области",
                    "• Super+Esc — открыть меню «Пуск»"})},
            {QString::fromUtf8("Панель задач и «Пуск»"),
             lines({"Меню «Пуск» показывает программы, вложенные папки избранного (их можно перетаскивать и "
                    "переименовывать), личные папки, поиск и управление питанием.",
                    "В трее — ярлыки загрузок, буфера обмена, снимка экрана, диктовки, настроек, корзины и "
                    "калькулятора."})},
            {QString::fromUtf8("Автопереключение раскладки"),
             lines(
                 {"Правка включается на вкладке автопереключения в настройках, там же три списка слов.",
                  "Слово оценивается на границе — после пробела или знака препинания, а не во время набора.",
                  "Аббревиатуры заглавными буквами не трогаются, но слово из списка принудительных "
                  "переключается всегда."})},
            {QString::fromUtf8("Калькулятор"),
             QString::fromUtf8(
                 "Значок √ в трее открывает инженерный калькулятор: клавиши памяти, переключатель "
                 "Deg/Rad, корни, степени и логарифмы, любое число окон и ввод с клавиатуры.")},
        };
    return {
        {QStringLiteral("Permissions"),
         lines({"On an X11 desktop nothing needs to be granted: keys are read through XInput and typed "
                "through XTest, and windows are known from the window manager's hints.",
                "• What lies inside other programs' windows (the field dictation types into, the folder "
                "under the pointer) comes from the accessibility bus, which the suite turns on for its "
                "session. Qt programs started before that show their elements after a restart;",
                "• A Wayland session gives no program the others' keys: choose an X11 session at login.",
                "When a feature still stays off, use the restart item of the menu."})},
        {QStringLiteral("Hotkeys"),
         lines({"• Super+Shift — switch the layout",
                copyKeys ? "• Ctrl+C / V / X — copy, paste, cut" : nullptr,
                "• Super+\\ — flip the layout of the last word or of the selection",
                "• Alt+D — show the desktop", "• Alt+Shift+S — capture an area of the screen",
                "• Ctrl+Shift+~ — dictate", "• Ctrl+Super+V — record the screen, a window or an area",
                "• Super+Esc — open the Start menu"})},
        {QStringLiteral("Taskbar & Start menu"),
         lines({"The Start menu lists applications, nested favourite folders (drag them to reorder, rename "
                "them "
                "in place), your personal folders, search and power controls.",
                "The tray holds shortcuts to downloads, the clipboard, screenshots, dictation, settings, the "
                "trash and the calculator."})},
        {QStringLiteral("Calculator"),
         QStringLiteral(
             "The √ tray icon opens a scientific calculator with memory keys, a Deg/Rad switch, roots, "
             "powers and logarithms, any number of windows and keyboard input.")},
    };
}

QList<HelpSection> HelpWindowController::devSections(bool russian) {
    if (russian)
        return {
            {QString::fromUtf8("Задача"),
             QString::fromUtf8("Можно ли перенести значки других программ в наш трей?")},
            {QString::fromUtf8("Подход 1: значки StatusNotifierItem"),
             QString::fromUtf8("Да, если программа публикует значок StatusNotifierItem на шине сеанса: трей "
                               "показывает его, а меню читает по D-Bus (com.canonical.dbusmenu).")},
            {QString::fromUtf8("Подход 2: старый системный трей X11"),
             QString::fromUtf8("Значки протокола XEmbed живут в окне своей программы; забрать их нельзя, "
                               "и трей их не показывает.")},
            {QString::fromUtf8("Подход 3: зеркало"),
             QString::fromUtf8("Снимать чужие окна и передавать щелчки хрупко; закрытые интерфейсы "
                               "оконного менеджера не используем.")},
            {QString::fromUtf8("План"),
             QString::fromUtf8("В трее — наши ярлыки, закреплённые программы и значки StatusNotifierItem.")},
            {QString::fromUtf8("Памятка по сборке"),
             QString::fromUtf8("Подпись сборок не нужна: Linux не привязывает разрешения к файлу программы. "
                               "Обновление проверяется по SHA-256 из ленты обновлений.")},
        };
    return {
        {QStringLiteral("Can other apps’ menu-bar icons be moved into our tray?"),
         QStringLiteral(
             "Yes, when the program publishes a StatusNotifierItem on the session bus: the tray shows its "
             "icon and reads its menu over D-Bus (com.canonical.dbusmenu).")},
        {QStringLiteral("What is actually possible"),
         QStringLiteral(
             "Icons of the older X11 system tray (XEmbed) live in a window of their own program and cannot "
             "be adopted; the tray does not show them. Mirroring other windows and forwarding clicks would "
             "be fragile.")},
        {QStringLiteral("Recommendation"),
         QStringLiteral(
             "Keep the tray to our own items, pinned applications and StatusNotifierItems. Do not use "
             "private interfaces of the window manager.")},
        {QStringLiteral("Build & signing note"),
         QStringLiteral(
             "Builds need no signing: Linux ties no permission to the program's file. An update is "
             "checked by the SHA-256 its feed gives.")},
    };
}

QList<HelpSection> HelpWindowController::legalSections(bool russian) {
    if (russian)
        return {
            {QString::fromUtf8("Авторские права"), QString::fromUtf8("© Kolbar. Все права защищены.")},
            {QString::fromUtf8("Гарантии"),
             QString::fromUtf8(
                 "Программа предоставляется «как есть», без каких-либо гарантий. Автор не отвечает "
                 "за ущерб от её использования.")},
            {QString::fromUtf8("Данные"),
             QString::fromUtf8(
                 "Программа не собирает данных о вас. В сеть она обращается только за обновлениями, "
                 "курсами валют и моделями речи, а также чтобы отправить форму обратной связи.")},
        };
    return {
        {QStringLiteral("Copyright"), QStringLiteral("© Kolbar. All rights reserved.")},
        {QStringLiteral("No warranty"),
         QStringLiteral("The program is provided “as is”, without any warranty. The author is not liable for "
                        "damage caused by its use.")},
        {QStringLiteral("Your data"),
         QStringLiteral(
             "The program collects no data about you. It uses the network only for updates, exchange "
             "rates and speech models, and to send the feedback form.")},
    };
}

void HelpWindowController::compose(const QList<HelpSection>& sections, QTextDocument* document) {
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    bool first = document->isEmpty();

    QTextCharFormat titleChars;
    titleChars.setFontWeight(QFont::Bold);
    titleChars.setFontPointSize(15);
    QTextBlockFormat titleBlock;
    titleBlock.setTopMargin(14);
    titleBlock.setBottomMargin(6);
    QTextCharFormat bodyChars;
    bodyChars.setFontWeight(QFont::Normal);
    bodyChars.setFontPointSize(13);
    QTextBlockFormat bodyBlock;
    bodyBlock.setBottomMargin(8);
    bodyBlock.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);

    auto paragraph = [&](const QString& text, const QTextBlockFormat& block, const QTextCharFormat& chars) {
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(block, chars);
        }
        cursor.insertText(text, chars);
    };
    for (const HelpSection& section : sections) {
        if (!section.title.isEmpty()) paragraph(section.title, titleBlock, titleChars);
        for (const QString& line : section.body.split(QLatin1Char('\n')))
            paragraph(line, bodyBlock, bodyChars);
    }
}

HelpWindowController::HelpWindowController(MainMenu& mainMenu, const platform::Defaults* defaults,
                                           const platform::Bundle* bundle, bool copyKeys)
    : QWidget(nullptr, Qt::Window) {
    const bool russian = ru(defaults);
    setWindowTitle(QString::fromUtf8("Ostrevan Tovrika — ") +
                   (russian ? QString::fromUtf8("Помощь") : QStringLiteral("Help")));
    resize(680, 580);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildUI(mainMenu, russian, version(bundle), copyKeys);
}

void HelpWindowController::buildUI(MainMenu& mainMenu, bool russian, const QString& version, bool copyKeys) {
    tabs_ = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    addTab(russian ? QString::fromUtf8("О программе") : QStringLiteral("About"),
           aboutSections(russian, version, copyKeys));
    addTab(russian ? QString::fromUtf8("Помощь") : QStringLiteral("Help"), helpSections(russian, copyKeys));
    addTab(russian ? QString::fromUtf8("Разработчикам") : QStringLiteral("Developers"), devSections(russian));
    addTab(russian ? QString::fromUtf8("Правовая информация") : QStringLiteral("Legal"),
           legalSections(russian));
    mainMenu.attach(this);
}

void HelpWindowController::addTab(const QString& title, const QList<HelpSection>& sections) {
    auto* view = new HelpTextView(tabs_);
    view->setObjectName(title);
    view->setReadOnly(true);
    view->setOpenLinks(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->viewport()->setAutoFillBackground(false);
    compose(sections, view->document());
    view->moveCursor(QTextCursor::Start); // open at the top, not where composing ended
    tabs_->addTab(view, title);
}

HelpWindow::~HelpWindow() {
    // Windows cannot be deleted once the application object is gone: leave them to the exit.
    if (QCoreApplication::instance()) delete window_.data();
}

void HelpWindow::show() {
    if (!window_)
        window_ =
            new HelpWindowController(services_.mainMenu, services_.defaults, services_.bundle,
                                     services_.eventTaps && services_.eventTaps->remapsFnAndCommandKeys());
    if (services_.application) services_.application->activate();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace tovrika
