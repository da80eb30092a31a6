/*
 * Drives the main window by emitting its views' signals or calling its update method, then checks
 * what follows. A click in the projects view gives the objects view a new root and rewrites the
 * dump file; a click in the objects view fills the property views, a tree tab and a grouped tab.
 * The fixture's helpers turn the widgets' state into plain strings and look up models and tab
 * widgets anew on each call, because a refill replaces the tab widgets. The last test runs the
 * modal project dialog from timers.
 */
#include "MainWindowFixture.h"
#include "Objects.h"
#include "ObjectTreeModel.h"
#include "ObjectVisitor.h"
#include "QtPropertyBrowser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {
class Inspector : public MainWindowTest {
protected:
    ObjectTreeModel* model(QTreeView* a_view) const { return qobject_cast<ObjectTreeModel*>(a_view->model()); }
    // Without an argument this is the project's own row; 0 and up pick one of its inputs.
    QModelIndex projectRow(int a_input = -1) const
    {
        ObjectTreeModel* projects = model(m_ui->projectsView);
        const QModelIndex root = projects->index(0, 0);
        return a_input < 0 ? root : projects->index(a_input, 0, root);
    }
    // Whatever object is the root of the objects view, so this is the test object only until a
    // click in the projects view changes the root.
    QObject* testObject() const { return model(m_ui->objectsView)->objectOf(model(m_ui->objectsView)->index(0, 0)); }
    static QByteArray dumped()
    {
        QFile file(objectDumpPath());
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Searching direct children only makes the size of the list the number of fills present,
    // without tab widgets nested deeper.
    QList<QTabWidget*> tabWidgets() const
    {
        return m_ui->propertiesView->findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The tree browser's rows: "group/name=value" for each entry in a group.
    QStringList listedRows() const
    {
        QStringList rows;
        // The property views must have been filled before: with no tab widget, value(0) is null.
        // Tab 0 holds the tree.
        QTreeWidget* tree = tabWidgets().value(0)->widget(0)->findChild<QTreeWidget*>();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            rows << group->text(0);
            // Goes one level deep, so the channels below a colour entry are left out.
            for (int i = 0; i < group->childCount(); ++i)
                rows << group->text(0) + "/" + group->child(i)->text(0) + "=" + group->child(i)->text(1);
        }
        return rows;
    }
    QStringList groupTitles() const
    {
        QStringList titles;
        QWidget* grouped = tabWidgets().value(0)->widget(1);
        for (QGroupBox* box : grouped->findChildren<QGroupBox*>()) {
            // Entries with parts may get a group box of their own inside a group; only boxes
            // directly in the browser are class groups.
            if (qobject_cast<QtGroupBoxPropertyBrowser*>(box->parentWidget()))
                titles << box->title();
        }
        return titles;
    }
};

TEST_F(Inspector, StartUpShowsTheSampleTreesAndDumpsTheTestObject)
{
    ObjectTreeModel* objects = model(m_ui->objectsView);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->rowCount(), 1);
    EXPECT_EQ(objects->data(objects->index(0, 0)).toString(), QStringLiteral("MyObjectTest"));
    EXPECT_TRUE(m_ui->objectsView->header()->isHidden());
    EXPECT_TRUE(m_ui->projectsView->header()->isHidden());

    ObjectTreeModel* projects = model(m_ui->projectsView);
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(projects->data(projectRow()).toString(), QStringLiteral("Project[P1]"));
    EXPECT_EQ(projects->data(projectRow(0)).toString(), QStringLiteral("Input[InFile1]"));
    EXPECT_EQ(projects->data(projectRow(1)).toString(), QStringLiteral("Input[InFile2]"));
    QObject* project = projects->objectOf(projectRow());
    EXPECT_EQ(project->parent(), nullptr);
    EXPECT_EQ(project->property("OutputFileType").toInt(), 1);
    EXPECT_EQ(project->property("Color").value<QColor>(), QColor(1, 2, 3, 255));
    EXPECT_FALSE(project->property("Author").toString().isEmpty());

    const QByteArray dump = dumped();
    // The test object has no name, so its address heads the dump. This holds only while nothing
    // has been clicked.
    const QByteArray head = "[" + QByteArray::number(quintptr(testObject())) + "]\nclass=MyObjectTest\n";
    EXPECT_TRUE(dump.startsWith(head)) << dump.constData();
    EXPECT_EQ(m_window->dockWidgetArea(m_ui->objectsDock), Qt::NoDockWidgetArea);
}

TEST_F(Inspector, AClickInTheProjectsViewReRootsTheObjectsViewAndRewritesTheDump)
{
    // Emitting the signal directly needs no mouse position or visible row. The index must come
    // from the projects view's own model.
    emit m_ui->projectsView->clicked(projectRow(0));
    ObjectTreeModel* objects = model(m_ui->objectsView);
    ASSERT_EQ(objects->rowCount(), 1);
    const QModelIndex root = objects->index(0, 0);
    EXPECT_EQ(objects->data(root).toString(), QStringLiteral("Input[InFile1]"));
    EXPECT_EQ(objects->rowCount(root), 0);
    // As a QObject the input still has the project for a parent, but the model treats its root as
    // the top.
    EXPECT_FALSE(objects->parent(root).isValid());
    EXPECT_EQ(dumped(), QByteArray("[InFile1]\nclass=Input\nobjectName=InFile1\nFilename=InFile1.md\n"
                                   "; end of InFile1\n\n"));
    // The projects view itself keeps its root.
    EXPECT_EQ(model(m_ui->projectsView)->data(projectRow()).toString(), QStringLiteral("Project[P1]"));

    emit m_ui->projectsView->clicked(projectRow());
    EXPECT_TRUE(dumped().startsWith("[P1]\nclass=Project\n"));
    EXPECT_TRUE(dumped().contains("\n[P1/InFile2]\n"));
    // An invalid index must be ignored, so the project's dump stays in place.
    emit m_ui->projectsView->clicked(QModelIndex());
    EXPECT_TRUE(dumped().startsWith("[P1]\n"));
}

TEST_F(Inspector, EachClickReachesItsSlotOnceHoweverOftenTheViewWasReRooted)
{
    // If each new root connected the slots again, one later click would run them several times.
    for (int i = 0; i < 3; ++i)
        emit m_ui->projectsView->clicked(projectRow());
    // The spy is made after the clicks so that it watches the model now in use and counts none of
    // their resets.
    QSignalSpy resets(model(m_ui->objectsView), &QAbstractItemModel::modelReset);
    // The root is now the project, so the inner index is P1 and the outer one its first child,
    // InFile1.
    emit m_ui->objectsView->doubleClicked(model(m_ui->objectsView)->index(0, 0, model(m_ui->objectsView)->index(0, 0)));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model(m_ui->objectsView)->data(model(m_ui->objectsView)->index(0, 0)).toString(),
              QStringLiteral("Input[InFile1]"));
    emit m_ui->objectsView->clicked(model(m_ui->objectsView)->index(0, 0));
    EXPECT_EQ(tabWidgets().size(), 1);
}

TEST_F(Inspector, PropertyViewsShowTheTestObjectsValuesGroupedByClass)
{
    emit m_ui->objectsView->clicked(model(m_ui->objectsView)->index(0, 0));
    ASSERT_EQ(tabWidgets().size(), 1);
    QTabWidget* tabs = tabWidgets().first();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Property List"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Grouped"));
    const QStringList rows = listedRows();
    // Only chosen rows are looked for. The size reads -1 x -1 because that is what a default QSize
    // holds.
    for (const char* row : {"QObject", "QObject/objectName=", "MyObjectTest", "MyObjectTest/An_Int_Value=10",
                            "MyObjectTest/A_Bool=False", "MyObjectTest/A_Double=11", "MyObjectTest/A_Size=-1 x -1",
                            "MyObjectTest/A_Point=(0, 0)", "MyObjectTest/A_Rect=[(0, 0), 0 x 0]"})
        EXPECT_TRUE(rows.contains(QString::fromLatin1(row))) << row << "\n" << rows.join('\n').toStdString();
    // Enumerations and the flag set have types the browser does not take.
    for (const char* name : {"An_Enum1", "An_Enum2", "A_Flags"})
        EXPECT_FALSE(rows.join('\n').contains(QString::fromLatin1(name))) << name;
    // Groups run from the base class down, so QObject comes before MyObjectTest.
    EXPECT_EQ(rows.first(), QStringLiteral("QObject"));
    EXPECT_EQ(groupTitles(), (QStringList{"QObject", "MyObjectTest"}));
    bool intShown = false;
    // Any spin box showing 10 will do, since An_Int_Value holds that number.
    for (QSpinBox* box : tabs->widget(1)->findChildren<QSpinBox*>())
        intShown = intShown || box->value() == 10;
    EXPECT_TRUE(intShown);
}

TEST_F(Inspector, AProjectShowsTwoGroupsAndItsColourInParts)
{
    m_window->updatePropertiesView(model(m_ui->projectsView)->objectOf(projectRow()));
    EXPECT_EQ(groupTitles(), (QStringList{"QObject", "Project"}));
    const QStringList rows = listedRows();
    // The whole list is compared, which also shows that OutputFileType, an enumeration, gets no
    // row.
    EXPECT_EQ(rows, (QStringList{"QObject", "QObject/objectName=P1", "Project", "Project/Author=Mara Ellison",
                                 "Project/Title=Title", "Project/OutputFilename=OutFile.pdf",
                                 "Project/Template=Templ.tmpl", "Project/Color=[1, 2, 3] (255)"}));
    QTreeWidget* tree = tabWidgets().first()->widget(0)->findChild<QTreeWidget*>();
    // Top-level item 1 is the Project group. Its rows are Author, Title, OutputFilename, Template
    // and Color, so Color is child 4; below it, child 2 is Blue.
    QTreeWidgetItem* color = tree->topLevelItem(1)->child(4);
    ASSERT_EQ(color->childCount(), 4);
    EXPECT_EQ(color->child(2)->text(0) + "=" + color->child(2)->text(1), QStringLiteral("Blue=3"));
}

TEST_F(Inspector, EditingAnEntryChangesTheViewsButNotTheObject)
{
    QObject* project = model(m_ui->projectsView)->objectOf(projectRow());
    m_window->updatePropertiesView(project);
    QTreeWidget* tree = tabWidgets().first()->widget(0)->findChild<QTreeWidget*>();
    QTreeWidgetItem* color = tree->topLevelItem(1)->child(4);
    // The tree makes an editor only for the current row, so the row must be current before
    // itemWidget() can return the spin box in column 1.
    tree->setCurrentItem(color->child(0));
    auto* red = qobject_cast<QSpinBox*>(tree->itemWidget(color->child(0), 1));
    ASSERT_NE(red, nullptr);
    red->setValue(200);
    // The part's change travels up into the text of the colour row, while the last check shows
    // that the project keeps red at 1.
    EXPECT_EQ(color->text(1), QStringLiteral("[200, 2, 3] (255)"));
    EXPECT_EQ(tabWidgets().first()->widget(1)->findChildren<QLabel*>().last()->text().isEmpty(), false);
    EXPECT_EQ(project->property("Color").value<QColor>(), QColor(1, 2, 3, 255));
}

TEST_F(Inspector, RefillingThePropertyViewsLeavesNothingBehind)
{
    // The smallest object keeps a thousand refills quick.
    QObject* project = new Solution;
    // The window becomes the owner, so the object needs no delete here.
    project->setParent(m_window);
    m_window->updatePropertiesView(project);
    // A QPointer turns null when its object is deleted, which later proves that the manager of the
    // first fill is gone.
    QPointer<QtVariantPropertyManager> firstManager =
        tabWidgets().first()->findChild<QtVariantPropertyManager*>();
    ASSERT_FALSE(firstManager.isNull());
    // Styling every new widget would only slow the thousand refills down.
    m_window->setStyleSheet(QString());
    // Both counts are taken after one fill, so they include one full set of views. A single object
    // left behind per refill would add 1000.
    const int children = m_ui->propertiesView->findChildren<QObject*>().size();
    // Counts widgets of the whole application, so one that lost its parent would be noticed too.
    const int widgets = QApplication::allWidgets().size();
    for (int i = 0; i < 1000; ++i)
        m_window->updatePropertiesView(project);
    EXPECT_TRUE(firstManager.isNull());
    EXPECT_EQ(m_ui->propertiesView->findChildren<QObject*>().size(), children);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(tabWidgets().size(), 1);
    EXPECT_EQ(tabWidgets().first()->findChildren<QtVariantEditorFactory*>().size(), 1);
}

TEST_F(Inspector, TheNewProjectDialogKeepsItsFieldsAndOnlyCancelCloses)
{
    Ui_NewProjectWizard& form = m_context->uiNewProjectWizard;
    QDialog* dialog = &m_context->newProjectWizardDialog;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Project Wizard"));
    bool stayedOpen = false;
    // trigger() returns only once the dialog closes, so the steps are queued first and run inside
    // the dialog's own event loop.
    QTimer::singleShot(0, dialog, [&] {
        form.lineEdit->setText(QStringLiteral("Book"));
        form.lineEdit_4->setText(QStringLiteral("Ann"));
        for (QDialogButtonBox::StandardButton button : {QDialogButtonBox::Apply, QDialogButtonBox::Reset})
            form.buttonBox->button(button)->click();
        form.pushButton->click();
        // Read after Apply, Reset and the push button but before Cancel, so it tells whether any
        // of those three closed the dialog.
        stayedOpen = dialog->isVisible();
        form.buttonBox->button(QDialogButtonBox::Cancel)->click();
        // Without this way out, a Cancel that fails to close the dialog would leave the test
        // hanging in trigger().
        if (dialog->isVisible())
            dialog->reject();
    });
    m_ui->actionNew_Project->trigger();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    QString shownAgain;
    // The second opening uses the same dialog and form from the context, so the texts typed before
    // must still be there.
    QTimer::singleShot(0, dialog, [&] {
        shownAgain = form.lineEdit->text() + "/" + form.lineEdit_4->text();
        dialog->reject();
    });
    m_ui->actionNew_Project->trigger();
    EXPECT_EQ(shownAgain, QStringLiteral("Book/Ann"));
}
} // namespace
