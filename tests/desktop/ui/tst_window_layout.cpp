// The main window in every phase and layout, and its dialogs, at the
// smallest common screen, a laptop's and a full-HD one, in a light and a
// dark palette: no control lies over another or is cut off where nothing
// scrolls. With QV_PICTURE_DIR naming a folder, every state is also written
// there as a PNG, to be looked at.

#include "TreeText.h"
#include "desktop/AnalyzerController.h"
#include "desktop/DesktopFixture.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/ActionPlanDialog.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/MainWindow.h"
#include "desktop/ui/SettingsDialog.h"
#include "results/AnalysisSession.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <climits>

using namespace qv;
using namespace qv::ui;

namespace {

struct Size {
    int width;
    int height;
};

QPalette darkPalette()
{
    // A desktop's dark scheme as a platform hands it over: the main roles,
    // a light accent, and no placeholder colour of its own.
    QPalette palette;
    const QColor window(42, 46, 50);
    const QColor text(232, 232, 232);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(27, 30, 32));
    palette.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(49, 54, 59));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    palette.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(64, 70, 76));
    palette.setColor(QPalette::Midlight, QColor(56, 62, 68));
    palette.setColor(QPalette::Mid, QColor(36, 40, 44));
    palette.setColor(QPalette::Dark, QColor(24, 26, 28));
    palette.setColor(QPalette::Shadow, QColor(12, 12, 12));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(110, 114, 118));
    return palette;
}

QString pictureDir()
{
    return qEnvironmentVariable("QV_PICTURE_DIR");
}

/// The rectangle of `widget` that shows, in `top`'s coordinates: clipped by
/// every ancestor up to `top`.
QRect shownRect(const QWidget *widget, const QWidget *top)
{
    QRect rect(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget *up = widget->parentWidget(); up && up != top; up = up->parentWidget())
        rect &= QRect(up->mapTo(top, QPoint(0, 0)), up->size());
    return rect & top->rect();
}

bool insideScrolledArea(const QWidget *widget, const QWidget *top)
{
    for (const QWidget *up = widget->parentWidget(); up && up != top; up = up->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up)
            return true;
    }
    return false;
}

bool isControl(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    if (widget->property("higCard").toBool())
        return true;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTabBar *>(widget)
           || qobject_cast<const QAbstractItemView *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QProgressBar *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QTextEdit *>(widget);
}

QString describe(const QWidget *widget)
{
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text().left(30);
    else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        text = edit->placeholderText();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text);
}

/// What is wrong with the layout of `top` as it shows now.
QStringList layoutFaults(QWidget *top)
{
    QList<QWidget *> controls;
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        if (widget->isVisibleTo(top) && isControl(widget) && !widget->window()->isHidden()
            && widget->window() == top->window())
            controls << widget;
    }
    QStringList faults;
    QList<QRect> rects;
    for (QWidget *control : controls) {
        const QRect shown = shownRect(control, top);
        rects << shown;
        if (shown.isEmpty() || insideScrolledArea(control, top))
            continue;
        const QRect whole(control->mapTo(top, QPoint(0, 0)), control->size());
        if (shown != whole)
            faults
                << QStringLiteral("%1 cut off: %2 of %3").arg(describe(control)).arg(shown.width()).arg(whole.width());
        // Less than a control needs to show itself whole, unless it was
        // given its size on purpose or is made to do with less.
        const QSize least = control->minimumSizeHint();
        const bool squeezable = qobject_cast<ElidedLabel *>(control) || qobject_cast<QAbstractItemView *>(control)
                                || qobject_cast<QTextEdit *>(control);
        const bool narrow = control->width() < least.width() && control->maximumWidth() == QWIDGETSIZE_MAX
                            && control->minimumWidth() == 0;
        const bool low = control->height() < least.height() && control->maximumHeight() == QWIDGETSIZE_MAX
                         && control->minimumHeight() == 0;
        if (!squeezable && least.isValid() && (narrow || low))
            faults << QStringLiteral("%1 squeezed: %2x%3 below %4x%5")
                          .arg(describe(control))
                          .arg(control->width())
                          .arg(control->height())
                          .arg(least.width())
                          .arg(least.height());
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            const QRect both = rects[i] & rects[j];
            if (!both.isEmpty())
                faults << QStringLiteral("%1 over %2 (%3x%4 at %5,%6)")
                              .arg(describe(controls[j]), describe(controls[i]))
                              .arg(both.width())
                              .arg(both.height())
                              .arg(both.x())
                              .arg(both.y());
        }
    }
    return faults;
}

/// What is cut in the columns of a folder tree, even after scrolling
/// sideways: a column title; a status, file count or size; a counterpart's
/// arrow and the first six characters of its name; a name of up to ten
/// characters.
/// Column titles cut, or out of reach sideways.
QStringList headerFaults(QTreeView *view)
{
    QStringList faults;
    const QHeaderView *header = view->header();
    const int reach = view->viewport()->width() + view->horizontalScrollBar()->maximum();
    for (int column = 0; column < header->count(); ++column) {
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        const int size = header->sectionSize(column);
        const int needed = header->sectionSizeHint(column);
        if (size < needed)
            faults << QStringLiteral("column \"%1\" has %2 of %3 pixels").arg(title).arg(size).arg(needed);
        if (header->sectionPosition(column) + size > reach)
            faults << QStringLiteral("column \"%1\" ends beyond %2").arg(title).arg(reach);
    }
    return faults;
}

QStringList treeColumnFaults(QTreeView *view)
{
    QStringList faults = headerFaults(view);
    // A counterpart shows after its arrow and a space.
    const struct {
        int column;
        int longest;
        int shownLength;
    } cells[] = {{0, 10, -1}, {1, INT_MAX, -1}, {2, INT_MAX, 2 + 6}, {3, INT_MAX, -1}, {4, INT_MAX, -1}};
    for (const auto &[column, longest, shownLength] : cells)
        faults << qv::test::textsCut(view, column, longest, shownLength);
    return faults;
}

constexpr int kDeepest = 30;

// The relative path of the folder at `depth` in the deep trees: ten
// characters at depth 1 and at the deepest level, short ones between.
QString deepPath(int depth)
{
    QStringList parts;
    for (int level = 1; level <= depth; ++level) {
        if (level == 1)
            parts << QStringLiteral("Abcdefghij");
        else if (level == kDeepest)
            parts << QStringLiteral("Klmnopqrst");
        else
            parts << QStringLiteral("d%1").arg(level);
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void windowAndDialogs_data();
    void windowAndDialogs();
    void folderNamesShow_data();
    void folderNamesShow();

private:
    /// Lays `top` out as it will show, checks it and, in picture mode,
    /// writes it out. `settle` lets queued work (rebuilds) run first.
    void look(QWidget *top, const QString &state, bool settle = true);
    /// The about box, the file dialogs and a failure box, reached as a
    /// person reaches them.
    void lookAtQtDialogs(MainWindow *window);
    void usePalette(bool dark);

    QTemporaryDir m_dir;
    QString m_prefix;
    QStringList m_faults;
    QPalette m_light;
};

void TestWindowLayout::initTestCase()
{
    qv::test::pinLocale();
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_light = QApplication::palette();
    QVERIFY(m_dir.isValid());
    QVERIFY(qv::test::makeBackupPair(m_dir.path()));
    QVERIFY(qv::test::makeTree(m_dir.filePath(QStringLiteral("Lone")),
                               {QStringLiteral("A/notes/a.txt=100"), QStringLiteral("B/other/b.txt=200")}));
    QVERIFY(QFile(m_dir.filePath(QStringLiteral("broken.quorvelscan"))).open(QIODevice::WriteOnly));
    QStringList deep;
    for (const QString &side : {QStringLiteral("A"), QStringLiteral("B")}) {
        deep << QStringLiteral("Deep/%1/%2/%3=1000").arg(side, deepPath(kDeepest), QStringLiteral("a.bin"))
             << QStringLiteral("Deep/%1/%2/%3=2000").arg(side, deepPath(kDeepest), QStringLiteral("b.bin"))
             << QStringLiteral("Deep/%1/Short/c.bin=10").arg(side);
        // Matched siblings, so that the root's status text is a long one.
        for (const QString &sibling : {QStringLiteral("Music"), QStringLiteral("Photos"), QStringLiteral("Mail")})
            deep << QStringLiteral("Deep/%1/%2/x.bin=1500").arg(side, sibling)
                 << QStringLiteral("Deep/%1/%2/y.bin=1600").arg(side, sibling);
    }
    QVERIFY(qv::test::makeTree(m_dir.path(), deep));
    if (!pictureDir().isEmpty())
        QVERIFY(QDir().mkpath(pictureDir()));
}

void TestWindowLayout::init()
{
    usePalette(false);
    m_faults.clear();
}

void TestWindowLayout::usePalette(bool dark)
{
    QApplication::setPalette(dark ? darkPalette() : m_light);
    hig::applyAppStyleSheet(qApp);
}

void TestWindowLayout::look(QWidget *top, const QString &state, bool settle)
{
    // Rebuilds, then the columns fitted to what they show, then the
    // scroll bars that follow the columns.
    for (int round = 0; settle && round < 3; ++round)
        QCoreApplication::processEvents();
    // A wrapping row learns its height from the width it was given: twice.
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!pictureDir().isEmpty())
        top->grab().save(QDir(pictureDir()).filePath(m_prefix + state + QStringLiteral(".png")));
    for (const QString &fault : layoutFaults(top))
        m_faults << state + QStringLiteral(": ") + fault;
    for (QTreeView *view : top->findChildren<QTreeView *>()) {
        // Qt's own file dialog lays out its columns itself.
        if (!view->isVisibleTo(top) || qobject_cast<QFileDialog *>(view->window()))
            continue;
        const QStringList faults =
            qobject_cast<FolderTreeModel *>(view->model()) ? treeColumnFaults(view) : headerFaults(view);
        for (const QString &why : faults)
            m_faults << QStringLiteral("%1: %2 %3").arg(state, view->objectName(), why);
    }
}

void TestWindowLayout::lookAtQtDialogs(MainWindow *window)
{
    const auto trigger = [window](const QString &text) {
        for (QAction *action : window->findChildren<QAction *>()) {
            if (action->text() == text)
                action->trigger();
        }
    };
    const auto lookAndClose = [this](const QString &state) {
        return [this, state](QWidget *dialog) {
            look(dialog, state);
            static_cast<QDialog *>(dialog)->reject();
        };
    };
    qv::test::ModalScript about;
    about.then<QMessageBox>(lookAndClose(QStringLiteral("30-about")));
    trigger(QStringLiteral("About Quorvel"));
    QVERIFY(about.done());

    qv::test::ModalScript failedOpen;
    failedOpen
        .then<QFileDialog>([&](QFileDialog *dialog) {
            look(dialog, QStringLiteral("31-open"));
            qv::test::typeAndAccept(dialog, m_dir.filePath(QStringLiteral("broken.quorvelscan")));
        })
        .then<QMessageBox>(lookAndClose(QStringLiteral("32-open-failed")));
    trigger(QStringLiteral("Open Saved Scan…"));
    // The file is read on the pool: its failure box comes after the dialog closes.
    QTRY_VERIFY_WITH_TIMEOUT(failedOpen.done(), 15000);

    qv::test::ModalScript save;
    save.then<QFileDialog>(lookAndClose(QStringLiteral("33-save")));
    trigger(QStringLiteral("Save Scan Results…"));
    QVERIFY(save.done());
}

void TestWindowLayout::windowAndDialogs_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("dark");
    for (const Size size : {Size{1024, 700}, Size{1220, 800}, Size{1920, 1080}}) {
        for (const bool dark : {false, true}) {
            const QString name =
                QStringLiteral("%1x%2 %3").arg(size.width).arg(size.height).arg(dark ? "dark" : "light");
            QTest::newRow(qPrintable(name)) << size.width << size.height << dark;
        }
    }
}

void TestWindowLayout::windowAndDialogs()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, dark);
    m_prefix = QStringLiteral("%1x%2-%3-").arg(width).arg(height).arg(dark ? "dark" : "light");
    usePalette(dark);

    const auto window = std::make_unique<MainWindow>();
    window->resize(width, height);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(width, height));
    AnalyzerController *controller = window->controller();
    look(window.get(), QStringLiteral("01-welcome"));
    // The prompts of the empty cards show whole.
    for (const ElidedLabel *name : window->findChildren<ElidedLabel *>(QStringLiteral("nameLabel"))) {
        if (name->isVisible() && name->isElided())
            m_faults << QStringLiteral("01-welcome: \"%1\" elided to \"%2\"").arg(name->fullText(), name->text());
    }

    controller->setFolderAPath(m_dir.filePath(QStringLiteral("nowhere")));
    controller->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
    controller->startAnalysis();
    QVERIFY(QTest::qWaitFor([controller] { return controller->phase() == int(AnalysisPhase::Failed); }));
    look(window.get(), QStringLiteral("02-failed"));
    controller->dismissError();

    controller->setFolderAPath(m_dir.filePath(QStringLiteral("Lone/A")));
    controller->setFolderBPath(m_dir.filePath(QStringLiteral("Lone/B")));
    QVERIFY(qv::test::runToEnd(controller));
    look(window.get(), QStringLiteral("03-no-matches"));

    controller->setFolderAPath(m_dir.filePath(QStringLiteral("DriveA")));
    controller->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
    look(window.get(), QStringLiteral("04-folders"));
    controller->startAnalysis();
    // Before the pool's first report arrives.
    look(window.get(), QStringLiteral("05-scanning"), false);
    QVERIFY(QTest::qWaitFor([controller] { return !controller->isBusy(); }));
    QCOMPARE(controller->phase(), int(AnalysisPhase::Ready));

    const QStringList layouts = {QStringLiteral("dual"), QStringLiteral("studio"), QStringLiteral("linked"),
                                 QStringLiteral("single"), QStringLiteral("list")};
    controller->setSelectedMatchId(controller->matches().first().id);
    for (int mode = 0; mode < layouts.size(); ++mode) {
        controller->setLayoutMode(mode);
        look(window.get(), QStringLiteral("1%1-%2").arg(mode).arg(layouts.at(mode)));
    }
    controller->setSelectedNode(controller->activeFilteredTree());
    look(window.get(), QStringLiteral("16-single-folder"));

    {
        SettingsDialog settings(controller->settings(), window.get());
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        look(&settings, QStringLiteral("20-settings"));
    }
    controller->stageAllExactDuplicates(true);
    controller->setLayoutMode(int(LayoutMode::decisionStudio));
    look(window.get(), QStringLiteral("17-studio-staged"));
    {
        ActionPlanDialog plan(controller, window.get());
        plan.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plan));
        look(&plan, QStringLiteral("21-action-plan"));
    }

    const QString sessionPath = m_dir.filePath(QStringLiteral("session.quorvelscan"));
    QString error;
    QVERIFY2(controller->sessionSnapshot().saveToFile(sessionPath, &error), qPrintable(error));
    // Opened over the analysis shown, as a person opens a saved scan.
    controller->setLayoutMode(int(LayoutMode::dualTree));
    std::optional<AnalysisSession> session = AnalysisSession::loadFromFile(sessionPath, &error);
    QVERIFY2(session, qPrintable(error));
    controller->applySession(*session);
    controller->setLayoutMode(int(LayoutMode::matchList));
    look(window.get(), QStringLiteral("18-session-list"));

    // Dialogs laid out by Qt itself: pictures only.
    if (!pictureDir().isEmpty())
        lookAtQtDialogs(window.get());

    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("\n"))));
}

void TestWindowLayout::folderNamesShow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const Size size : {Size{1024, 700}, Size{1220, 800}, Size{1920, 1080}})
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width).arg(size.height)))
            << size.width << size.height;
}

// A name of ten characters shows whole in every tree, near the root and
// thirty folders deep, where the tree may have to scroll sideways; the row
// made current shows its name; the other columns are not squeezed.
void TestWindowLayout::folderNamesShow()
{
    QFETCH(int, width);
    QFETCH(int, height);
    MainWindow window;
    window.resize(width, height);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    AnalyzerController *controller = window.controller();
    controller->setFolderAPath(m_dir.filePath(QStringLiteral("Deep/A")));
    controller->setFolderBPath(m_dir.filePath(QStringLiteral("Deep/B")));
    QVERIFY(qv::test::runToEnd(controller));
    controller->setShowUniqueFolders(true);

    const struct {
        LayoutMode layout;
        const char *tree;
    } trees[] = {{LayoutMode::dualTree, "treeA"}, {LayoutMode::dualTree, "treeB"}, {LayoutMode::singleTree, "tree"}};
    QStringList cut;
    for (const auto &[layout, name] : trees) {
        controller->setLayoutMode(int(layout));
        QCoreApplication::processEvents();
        auto *view = window.findChild<QTreeView *>(QLatin1String(name));
        QVERIFY(view && view->isVisible());
        // Drawn at once, for the pictures.
        view->setAnimated(false);
        const auto *model = static_cast<const FolderTreeModel *>(view->model());
        for (const int depth : {1, kDeepest}) {
            const QModelIndex index = model->indexForPath(deepPath(depth));
            QVERIFY(index.isValid());
            // Reached as a person reaches it: opened down to it, then made
            // current with the keyboard or a click.
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                view->expand(up);
            view->setCurrentIndex(index);
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            if (!pictureDir().isEmpty())
                window.grab().save(QDir(pictureDir())
                                       .filePath(QStringLiteral("%1x%2-light-40-deep-%3-%4.png")
                                                     .arg(width)
                                                     .arg(height)
                                                     .arg(QLatin1String(name))
                                                     .arg(depth)));
            const QString why = qv::test::textCut(view, index, true);
            if (!why.isEmpty())
                cut << QStringLiteral("%1 at depth %2: %3").arg(QLatin1String(name)).arg(depth).arg(why);
            for (const QString &column : treeColumnFaults(view))
                cut << QStringLiteral("%1 at depth %2: %3").arg(QLatin1String(name)).arg(depth).arg(column);
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
