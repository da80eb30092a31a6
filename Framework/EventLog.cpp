/*
 * Keeps log messages as table rows and shows such tables in a QTableView. A message passes from
 * UiLogger through EventLog::LogMessage to addRow, whose Transaction fires the table's callback
 * once the row is stored. GenericTableUI::init registered that callback, so the model resets and
 * the view scrolls to the newest row. Table and model hold plain pointers to each other, and the
 * model's destructor still reads the table, so the table must live longer.
 */
#include "EventLog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>

// Used both to write the time text and to parse it back, so a change must work in both directions.
const char* const k_eventLogTimeFormat = "dd/MM/yyyy hh:mm:ss.zzz";

GenericTableBase::GenericTableBase(bool a_readOnly) : m_readOnly(a_readOnly) {}
GenericTableBase::~GenericTableBase() = default;
void GenericTableBase::notifyObservers() {}
void GenericTableBase::dropData(const char*) {}
int32_t GenericTableBase::size() const { return 0; }
QVariant GenericTableBase::value(int, int) const { return QVariant(QStringLiteral("Invalid")); }
void GenericTableBase::setValue(int, int, const QVariant&) {}

// The two values belong together: the callback is called with exactly this a_data. A null callback
// switches notification off, since GenericTable tests it before calling.
void GenericTableBase::RegisterCallbackOnChange(ChangeCallback a_callback, void* a_data)
{
    m_callback = a_callback;
    m_callbackData = a_data;
}

QVariant EventLogItem::value(int a_column) const
{
    switch (a_column) {
    case 0:
        // Parsing the stored text gives views a real date and time, as the column's type promises;
        // text that does not fit the format gives an invalid QDateTime.
        return QDateTime::fromString(QString::fromUtf8(m_time.c_str()), QLatin1String(k_eventLogTimeFormat));
    case 1: return QString::fromUtf8(m_location.c_str());
    case 2: return QString::fromUtf8(m_message.c_str());
    default: return QStringLiteral("Bad column index");
    }
}

void EventLogItem::setValue(int, const QVariant&) {}

// The order of the pairs must match the case numbers in EventLogItem::value, and the closing
// nullptr picks the addColumns overload that ends the recursion.
EventLog::EventLog()
    : GenericTable<EventLogItem>(true, "Time", QVariant::DateTime, "Location", QVariant::String, "Message",
                                 QVariant::String, nullptr)
{
}

void EventLog::LogMessage(const char* a_location, const char* a_message)
{
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).warning("%s", a_message);
    addRow(a_location, a_message);
}

// The Qt warning carries the bare message and only the row is marked: "disk full" is stored as
// "Error: disk full".
void EventLog::LogError(const char* a_location, const char* a_message)
{
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).warning("%s", a_message);
    addRow(a_location, std::string("Error: ") + a_message);
}

void EventLog::addRow(const char* a_location, const std::string& a_message)
{
    // Lives until the function returns, so the callback runs after push_back, which itself
    // notifies nobody.
    Transaction transaction(*this);
    // The C locale keeps the digits and separators the time column parses back.
    const QString time = QLocale::c().toString(QDateTime::currentDateTime(), QLatin1String(k_eventLogTimeFormat));
    push_back(EventLogItem{time.toStdString(), a_location, a_message});
}

void UiLogger::init(EventLog* a_log) { m_log = a_log; }

// The level is dropped, and messages arriving before init are discarded.
void UiLogger::logMessage(yqLogLevel, const char* a_location, const char* a_message)
{
    if (m_log)
        m_log->LogMessage(a_location, a_message);
}

GenericTableUI::GenericTableUI(QObject* a_parent) : QAbstractTableModel(a_parent) {}

GenericTableUI::~GenericTableUI()
{
    // The table outlives its model; a callback left behind would reach freed memory.
    if (m_table && m_table->m_callbackData == this)
        m_table->RegisterCallbackOnChange(nullptr, nullptr);
}

void GenericTableUI::init(GenericTableBase* a_table, QTableView* a_view)
{
    // The view becomes the QObject parent and so deletes the model; setModel alone does not take
    // ownership.
    setParent(a_view);
    m_table = a_table;
    m_view = a_view;
    a_view->setModel(this);
    a_table->RegisterCallbackOnChange(&GenericTableUI::updateCallback, this);
    // Must follow setModel, because the header has its sections only then. With three columns
    // section 2 stretches; with none the index would be -1.
    if (!a_table->m_columnNames.empty())
        a_view->horizontalHeader()->setSectionResizeMode(int(a_table->m_columnNames.size()) - 1, QHeaderView::Stretch);
}

void GenericTableUI::updateCallback(void* a_model) { static_cast<GenericTableUI*>(a_model)->reload(); }

void GenericTableUI::reload()
{
    // The rows have already changed when the callback arrives, so the empty reset only makes views
    // read everything again.
    beginResetModel();
    endResetModel();
    if (m_view)
        m_view->scrollToBottom();
}

bool GenericTableUI::isValid(int a_row, int a_column) const
{
    return m_table && a_row >= 0 && a_row < m_table->size() && a_column >= 0
           && size_t(a_column) < m_table->m_columnNames.size();
}

bool GenericTableUI::isValid(const QModelIndex& a_index) const
{
    return a_index.isValid() && isValid(a_index.row(), a_index.column());
}

bool GenericTableUI::isBoolColumn(int a_column) const
{
    return m_table->m_columnTypes[size_t(a_column)] == QVariant::Bool;
}

int GenericTableUI::rowCount(const QModelIndex&) const { return m_table ? m_table->size() : 0; }

int GenericTableUI::columnCount(const QModelIndex&) const { return m_table ? int(m_table->m_columnNames.size()) : 0; }

QVariant GenericTableUI::data(const QModelIndex& a_index, int a_role) const
{
    if (!isValid(a_index))
        return QVariant();
    if (a_role == Qt::DisplayRole)
        return m_table->value(a_index.row(), a_index.column());
    // Views expect a Qt::CheckState here, and only a Bool column has one.
    if (a_role == Qt::CheckStateRole && isBoolColumn(a_index.column()))
        return m_table->value(a_index.row(), a_index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool GenericTableUI::setData(const QModelIndex& a_index, const QVariant& a_value, int a_role)
{
    if (!isValid(a_index) || m_table->m_readOnly)
        return false;
    QVariant value = a_value;
    // Maps Qt::Checked (2) to true, and both Unchecked (0) and PartiallyChecked (1) to false.
    if (a_role == Qt::CheckStateRole && isBoolColumn(a_index.column()))
        value = a_value.toInt() == Qt::Checked;
    // No dataChanged here: the table's callback reloads the whole model.
    m_table->setValue(a_index.row(), a_index.column(), value);
    return true;
}

QVariant GenericTableUI::headerData(int a_section, Qt::Orientation a_orientation, int a_role) const
{
    if (m_table && a_orientation == Qt::Horizontal && a_role == Qt::DisplayRole && a_section >= 0
        && size_t(a_section) < m_table->m_columnNames.size())
        return QString::fromUtf8(m_table->m_columnNames[size_t(a_section)].c_str());
    // Row headers fall through to Qt's default, which numbers them from 1.
    return QAbstractTableModel::headerData(a_section, a_orientation, a_role);
}

Qt::ItemFlags GenericTableUI::flags(const QModelIndex& a_index) const
{
    if (!isValid(a_index))
        return Qt::NoItemFlags;
    const QVariant::Type type = m_table->m_columnTypes[size_t(a_index.column())];
    const Qt::ItemFlags editable = m_table->m_readOnly ? Qt::NoItemFlags : Qt::ItemIsEditable;
    // A Url cell is not editable even in a writable table.
    if (type == QVariant::Url)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (type == QVariant::Bool)
        return editable | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return editable | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
