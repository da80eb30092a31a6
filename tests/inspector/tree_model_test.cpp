/*
 * Drives the object tree model over a small project with two named inputs and checks what a view
 * would ask of it: texts, rows, parents, headers and lookups by object. The fixture attaches Qt's
 * model tester while the model is still empty, and each test then sets the roots it needs. The
 * last test deletes objects while they are shown and expects a model reset, with old indexes
 * reading as deleted instead of touching freed memory.
 */
#include "ObjectTreeModel.h"
#include "Objects.h"

#include <QAbstractItemModelTester>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The sample project with its two inputs, shown by a model under the tester.
class TreeModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project.reset(new Project);
        m_project->setObjectName(QStringLiteral("P1"));
        for (const char* name : {"InFile1", "InFile2"}) {
            auto* input = new Input;
            input->setObjectName(QString::fromLatin1(name));
            m_project->AddInput(input);
        }
        // Fatal mode ends the program at the first broken model rule, so a test here can stop
        // without a failed expectation of its own.
        m_tester.reset(new QAbstractItemModelTester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    QString text(const QModelIndex& a_index) const { return m_model.data(a_index).toString(); }
    // Adding an input makes it a child of the project, so the child position equals the order of
    // adding. Deleting one shifts the later ones down.
    QObject* input(int a_row) const { return m_project->children().at(a_row); }

    // Members are destroyed in reverse order: the project goes first while the model is still
    // there to notice, then the tester, then the model it watches.
    ObjectTreeModel m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<Project> m_project;
};

TEST_F(TreeModel, ShowsTheProjectWithItsInputsBelow)
{
    EXPECT_EQ(m_model.rowCount(), 0);
    m_model.setRootObjects({m_project.get()});
    ASSERT_EQ(m_model.rowCount(), 1);
    const QModelIndex project = m_model.index(0, 0);
    EXPECT_EQ(text(project), QStringLiteral("Project[P1]"));
    ASSERT_EQ(m_model.rowCount(project), 2);
    const QModelIndex second = m_model.index(1, 0, project);
    EXPECT_EQ(text(m_model.index(0, 0, project)), QStringLiteral("Input[InFile1]"));
    EXPECT_EQ(text(second), QStringLiteral("Input[InFile2]"));
    EXPECT_EQ(second.row(), 1);
    EXPECT_EQ(m_model.parent(second), project);
    EXPECT_EQ(m_model.parent(second).row(), 0);
    EXPECT_EQ(m_model.rowCount(second), 0);
    EXPECT_EQ(m_model.index(input(1)), second);
    // An object that is not in the shown tree has no index; the model itself serves as such a
    // stranger.
    EXPECT_FALSE(m_model.index(static_cast<QObject*>(&m_model)).isValid());
    // Without an object name the brackets are left out and the class name stands alone.
    EXPECT_EQ(ObjectTreeModel::displayText(MakeTestObjectTree()), QStringLiteral("MyObjectTest"));
}

TEST_F(TreeModel, IndexesOutsideTheRowsAreInvalid)
{
    m_model.setRootObjects({m_project.get()});
    const QModelIndex project = m_model.index(0, 0);
    // In turn a column too far, a negative row, and the row just past the two inputs.
    for (auto rowColumn : {std::make_pair(0, 1), std::make_pair(-1, 0), std::make_pair(2, 0)})
        EXPECT_FALSE(m_model.index(rowColumn.first, rowColumn.second, project).isValid()) << rowColumn.first;
    EXPECT_FALSE(m_model.index(1, 0).isValid());
    for (const QModelIndex& parent : {QModelIndex(), project, m_model.index(0, 0, project)})
        EXPECT_EQ(m_model.columnCount(parent), 1);
}

TEST_F(TreeModel, ARootWithAParentIsTopLevel)
{
    // This input has the project as its QObject parent, but the model's tree ends at the given
    // roots, so the project must not appear above it.
    m_model.setRootObjects({input(0)});
    const QModelIndex root = m_model.index(0, 0);
    EXPECT_EQ(text(root), QStringLiteral("Input[InFile1]"));
    EXPECT_FALSE(m_model.parent(root).isValid());
    EXPECT_EQ(m_model.index(input(0)).row(), 0);
    EXPECT_EQ(m_model.rowCount(root), 0);
}

TEST_F(TreeModel, HeaderAndOtherRoles)
{
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Object"));
    EXPECT_EQ(m_model.headerData(1, Qt::Horizontal).toInt(), 2); // the base class numbers the sections
    EXPECT_EQ(m_model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(text(QModelIndex()), QStringLiteral("[deleted]"));
    m_model.setRootObjects({m_project.get()});
    EXPECT_FALSE(m_model.data(m_model.index(0, 0), Qt::ToolTipRole).isValid());
}

TEST_F(TreeModel, AnObjectDestroyedWhileShownReadsDeletedAndResetsTheModel)
{
    QTreeView view;
    view.setModel(&m_model);
    m_model.setRootObjects({m_project.get()});
    view.expandAll();
    // These two indexes are kept across the reset on purpose, to see that the model still answers
    // for an object that is gone.
    const QModelIndex project = m_model.index(0, 0);
    const QModelIndex first = m_model.index(0, 0, project);
    int resets = 0;
    QObject::connect(&m_model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    delete input(0);
    // At least one, since the exact number of resets per deletion is not fixed.
    EXPECT_GE(resets, 1);
    EXPECT_EQ(text(first), QStringLiteral("[deleted]"));
    EXPECT_EQ(m_model.rowCount(first), 0);
    // Fetched anew, since the reset rebuilt the rows: the second input has moved up to row 0.
    const QModelIndex shown = m_model.index(0, 0);
    ASSERT_EQ(m_model.rowCount(shown), 1);
    EXPECT_EQ(text(m_model.index(0, 0, shown)), QStringLiteral("Input[InFile2]"));

    // Takes the remaining input along and empties the root list, so the top level has no rows.
    m_project.reset();
    EXPECT_EQ(text(shown), QStringLiteral("[deleted]"));
    EXPECT_EQ(m_model.rowCount(shown), 0);
    EXPECT_EQ(m_model.rowCount(), 0);
}
} // namespace
