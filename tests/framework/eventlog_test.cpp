/*
 * Exercises the event log through the logging macros, directly as a table, and through a Qt model
 * bound to a view. A message goes from macro to UiLogger to a new EventLog row, and the table's
 * change callback then makes the bound model reset itself. A table has one callback slot, so the
 * latest registration is the one that hears of changes. The logger tests swap a process-wide
 * logger pointer and the Qt message handler, so both are put back after each test.
 */
#include "EventLog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A writable row with one column of each type the model treats apart.
struct TestRow {
    QString text;
    bool flag = false;
    QUrl link;
    QVariant value(int a_column) const
    {
        switch (a_column) {
        case 0: return text;
        case 1: return flag;
        case 2: return link;
        default: return QVariant();
        }
    }
    // Column 2 and anything beyond it fall through without a change, so a link can't be altered by
    // an edit.
    void setValue(int a_column, const QVariant& a_value)
    {
        if (a_column == 0)
            text = a_value.toString();
        else if (a_column == 1)
            flag = a_value.toBool();
    }
};

class TestTable : public GenericTable<TestRow> {
public:
    int notifications = 0;
    // Columns go to the base as pairs of name and type, closed by a null pointer. Their order must
    // match the column indexes in TestRow.
    explicit TestTable(bool a_readOnly)
        : GenericTable<TestRow>(a_readOnly, "Text", QVariant::String, "Flag", QVariant::Bool, "Link", QVariant::Url,
                                nullptr)
    {
    }
    // Counted apart from the registered callback, so a test can tell the two kinds of notice from
    // each other.
    void notifyObservers() override { ++notifications; }
};

void countCall(void* a_counter) { ++*static_cast<int*>(a_counter); }

// A Qt message handler is a plain function with no context argument, so the captured texts have to
// live in static storage. The constructor empties that list, or warnings of an earlier test would
// show up in the next one.
struct WarningCapture {
    static QStringList& texts()
    {
        static QStringList list;
        return list;
    }
    static void handler(QtMsgType a_type, const QMessageLogContext&, const QString& a_text)
    {
        if (a_type == QtWarningMsg)
            texts().append(a_text);
    }
    QtMessageHandler m_saved;
    WarningCapture() : m_saved(qInstallMessageHandler(&handler)) { texts().clear(); }
    ~WarningCapture() { qInstallMessageHandler(m_saved); }
};

// m_log is declared before m_logger and so outlives it. TearDown runs before the members are
// destroyed, so the global pointer has left m_logger by the time it goes away.
class UiLoggerTest : public ::testing::Test {
protected:
    EventLog m_log;
    UiLogger m_logger;
    WarningCapture m_warnings;
    void SetUp() override
    {
        m_logger.init(&m_log);
        g_currentModule.messageLogger = &m_logger;
    }
    void TearDown() override { g_currentModule.messageLogger = yqDefaultMessageLogger(); }
};

} // namespace

TEST_F(UiLoggerTest, EachLevelBecomesOneRowAndOneWarning)
{
    // Rows keep their time as text in whole milliseconds, so the bounds get one millisecond of
    // slack on each side.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    YQ_LOG_DEBUG("debug:   openFile %s", "a.md");
    // The percent signs arrive inside an argument. A second formatting pass over the finished text
    // would take them for conversions that have no arguments.
    YQ_LOG_ERROR("error:   %s", "100% %s %n");
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

    ASSERT_EQ(m_log.size(), 2);
    const EventLogItem& row = m_log.m_rows[0];
    EXPECT_EQ(row.m_message, "debug:   openFile a.md");
    EXPECT_EQ(m_log.m_rows[1].m_message, "error:   100% %s %n");
    // Only parts of the location are compared, because the folder before the file name and the
    // line number vary.
    EXPECT_NE(row.m_location.find("eventlog_test.cpp("), std::string::npos);
    EXPECT_NE(row.m_location.find("): virtual void UiLoggerTest_EachLevelBecomesOneRowAndOneWarning_Test::TestBody()"),
              std::string::npos);

    // Day, month and year take 10 characters, the space 1, and the time with its milliseconds 12,
    // which makes 23.
    ASSERT_EQ(row.m_time.size(), 23u);
    const QDateTime time = m_log.value(0, 0).toDateTime();
    ASSERT_TRUE(time.isValid()) << row.m_time;
    // Formatting the parsed time again must give the stored text, which shows that the parse
    // dropped nothing.
    EXPECT_EQ(time.toString(k_eventLogTimeFormat).toStdString(), row.m_time);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);

    // The warning gets the text as written, conversions and all.
    EXPECT_EQ(m_warnings.texts(), (QStringList{"debug:   openFile a.md", "error:   100% %s %n"}));
}

TEST_F(UiLoggerTest, LogErrorPrefixesOnlyTheRow)
{
    // Calling the log directly leaves the macros out, so the prefix in the row comes from LogError
    // itself, while the warning carries the bare text.
    m_log.LogError("loc", "broken");
    ASSERT_EQ(m_log.size(), 1);
    EXPECT_EQ(m_log.m_rows[0].m_message, "Error: broken");
    EXPECT_EQ(m_warnings.texts(), QStringList{"broken"});
}

TEST(EventLogRows, ColumnsAndValues)
{
    EventLog log;
    EXPECT_TRUE(log.m_readOnly);
    EXPECT_EQ(log.m_columnNames, (std::vector<std::string>{"Time", "Location", "Message"}));
    EXPECT_EQ(log.m_columnTypes, (std::vector<QVariant::Type>{QVariant::DateTime, QVariant::String, QVariant::String}));

    EventLogItem item{"21/12/2026 23:05:09.042", "f.cpp(1): void f()", "debug:   x"};
    EXPECT_EQ(item.value(0).type(), QVariant::DateTime);
    EXPECT_EQ(item.value(0).toDateTime(), QDateTime(QDate(2026, 12, 21), QTime(23, 5, 9, 42)));
    EXPECT_EQ(item.value(1).toString(), "f.cpp(1): void f()");
    EXPECT_EQ(item.value(2).toString(), "debug:   x");
    // A column past the last one yields a readable text, not an invalid variant.
    EXPECT_EQ(item.value(3).toString(), "Bad column index");
    // A time in another layout doesn't match the expected format and comes out as an invalid date.
    item.m_time = "2026-12-21 23:05";
    EXPECT_FALSE(item.value(0).toDateTime().isValid());

    GenericTableBase base(false);
    EXPECT_EQ(base.value(0, 0).toString(), "Invalid");
    EXPECT_EQ(base.size(), 0);
}

TEST(EventLogRows, CallbacksAndTransactions)
{
    EventLog log;
    int first = 0;
    int second = 0;
    log.push_back(EventLogItem{});
    log.RegisterCallbackOnChange(&countCall, &first);
    log.push_back(EventLogItem{}); // outside a transaction: nobody hears of it
    EXPECT_EQ(first, 0);
    {
        // The callback runs when the transaction leaves its scope, once for both rows, which is
        // why the inner block is needed before the count is checked.
        EventLog::Transaction transaction(log);
        log.push_back(EventLogItem{});
        log.push_back(EventLogItem{});
    }
    EXPECT_EQ(first, 1);
    // This registration replaces the first one: LogMessage, which notifies without a transaction
    // opened by the caller, raises second to 1 and leaves first at 1.
    log.RegisterCallbackOnChange(&countCall, &second);
    log.LogMessage("loc", "message");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(log.updateData(0, 2, QString("changed"))); // read-only
    EXPECT_EQ(second, 1);
    // One row before registration, one after it, two in the transaction and one from LogMessage
    // make five; the refused edit added nothing.
    EXPECT_EQ(log.size(), 5);
}

TEST(EventLogRows, WritableTableUpdatesAndNotifies)
{
    TestTable table(false);
    int calls = 0;
    table.RegisterCallbackOnChange(&countCall, &calls);
    table.push_back(TestRow{});
    // One accepted edit raises both the callback and notifyObservers, once each. The push_back
    // before it ran outside a transaction and counted for neither.
    EXPECT_TRUE(table.updateData(0, 0, QString("new")));
    EXPECT_EQ(table.value(0, 0).toString(), "new");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(table.notifications, 1);
    EXPECT_FALSE(table.updateData(1, 0, QString("no such row")));
    EXPECT_EQ(calls, 1);
}

class TableModel : public ::testing::Test {
protected:
    std::unique_ptr<QTableView> m_view{new QTableView};
    GenericTableUI* m_model = new GenericTableUI; // owned by the view after init
    int m_resets = 0;
    // The counter is connected after init, so m_resets holds only the resets that follow binding.
    void bind(GenericTableBase* a_table)
    {
        m_model->init(a_table, m_view.get());
        QObject::connect(m_model, &QAbstractItemModel::modelReset, [this] { ++m_resets; });
    }
    QModelIndex at(int a_row, int a_column) const { return m_model->index(a_row, a_column); }
};

TEST_F(TableModel, ShowsEventLogWithHeadersAndStretchedLastColumn)
{
    EventLog log;
    // Logged before binding, this row must be visible without any reset.
    log.LogMessage("before", "shown at once");
    bind(&log);
    EXPECT_EQ(m_model->parent(), m_view.get());
    EXPECT_EQ(m_view->model(), m_model);
    EXPECT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(m_model->columnCount(), 3);
    EXPECT_EQ(m_view->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_NE(m_view->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);

    log.LogMessage("l", "two");
    log.LogMessage("l", "three");
    // Each of the two messages logged after binding causes one reset.
    EXPECT_EQ(m_resets, 2);
    EXPECT_EQ(m_model->rowCount(), 3);
    const char* names[] = {"Time", "Location", "Message"};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m_model->headerData(c, Qt::Horizontal).toString(), names[c]);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m_model->headerData(r, Qt::Vertical).toString(), QString::number(r + 1));
    EXPECT_EQ(m_model->data(at(2, 2)).toString(), "three");
    EXPECT_EQ(m_model->data(at(0, 0)).type(), QVariant::DateTime);
}

TEST_F(TableModel, RolesFlagsAndEditsByColumnType)
{
    TestTable table(false);
    table.push_back(TestRow{"a", true, QUrl("https://example.org")});
    bind(&table);

    // What the model should offer by column type: text can be edited, a bool can also be checked,
    // and a link can only be selected. Only the bool column answers the check state role.
    struct Case {
        int column;
        Qt::ItemFlags flags;
        bool hasCheckState;
    } cases[] = {
        {0, Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled, false},
        {1, Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled, true},
        {2, Qt::ItemIsSelectable | Qt::ItemIsEnabled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(m_model->flags(at(0, c.column)), c.flags);
        EXPECT_EQ(m_model->data(at(0, c.column), Qt::CheckStateRole).isValid(), c.hasCheckState);
        EXPECT_FALSE(m_model->data(at(0, c.column), Qt::ToolTipRole).isValid());
    }
    EXPECT_EQ(m_model->data(at(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The check state arrives as an integer, and Qt::Unchecked is 0, so toBool in the row turns it
    // into false.
    EXPECT_TRUE(m_model->setData(at(0, 1), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(table.m_rows[0].flag);
    EXPECT_TRUE(m_model->setData(at(0, 0), QString("b")));
    EXPECT_EQ(table.m_rows[0].text, "b");
    // One reset for the check box and one for the text.
    EXPECT_EQ(m_resets, 2);
    EXPECT_FALSE(m_model->setData(m_model->index(5, 0), QString("x")));
    EXPECT_EQ(m_model->flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(TableModel, ReadOnlyTableRefusesEdits)
{
    TestTable table(true);
    table.push_back(TestRow{"a", false, QUrl()});
    bind(&table);
    EXPECT_EQ(m_model->flags(at(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // A read-only table loses just ItemIsEditable; the bool column keeps ItemIsUserCheckable.
    EXPECT_EQ(m_model->flags(at(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    EXPECT_FALSE(m_model->setData(at(0, 0), QString("b")));
    EXPECT_EQ(table.m_rows[0].text, "a");
    EXPECT_EQ(m_resets, 0);
}

TEST_F(TableModel, TableWithoutColumnsShowsNothing)
{
    // The null pointer closes the column list at once, so the table has a row but no columns.
    GenericTable<TestRow> table(false, nullptr);
    table.push_back(TestRow{});
    bind(&table);
    EXPECT_EQ(m_model->columnCount(), 0);
    EXPECT_FALSE(m_model->data(at(0, 0)).isValid());
    EXPECT_NE(m_view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
}

TEST_F(TableModel, OnlyTheLastBoundModelReloads)
{
    EventLog log;
    bind(&log);
    QTableView otherView;
    GenericTableUI* other = new GenericTableUI;
    // Binding a second model takes over the table's only callback slot, so the first model gets no
    // further resets.
    other->init(&log, &otherView);
    int otherResets = 0;
    QObject::connect(other, &QAbstractItemModel::modelReset, [&] { ++otherResets; });
    log.LogMessage("l", "m");
    EXPECT_EQ(m_resets, 0);
    EXPECT_EQ(otherResets, 1);
    EXPECT_EQ(m_model->rowCount(), 1); // still reads the table when asked
}

TEST_F(TableModel, DestroyedModelLeavesNoCallbackBehind)
{
    EventLog log;
    bind(&log);
    // The view owns the model, so both go here. The model has to clear the table's callback on its
    // way out, or the next message would call into a destroyed object.
    m_view.reset();
    EXPECT_EQ(log.m_callback, nullptr);
    log.LogMessage("l", "after the view went");
    EXPECT_EQ(log.size(), 1);
}
