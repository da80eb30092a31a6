/*
 * Stores typed entries and splits compound values such as points, rectangles and colours into
 * parts that can be edited singly. addProperty creates an entry with a default value and, for a
 * compound type, a linked sub-entry for each part. Later changes enter through setValue, which
 * converts and clamps, and go on to changeValue, which stores the value, emits the signal and
 * passes the change to the whole or to the parts. This mutual updating stops at entries that
 * already hold the new value.
 */
#include "QtPropertyBrowser.h"

#include <QColor>
#include <QKeySequence>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace {
// Carries no data. It exists to obtain a metatype id that no real value type shares, which
// groupTypeId returns.
struct GroupPropertyType {
};

// The types an entry can hold; compound ones are edited through their parts.
const int s_leafTypes[] = {
    QVariant::Int,  QVariant::Bool,     QVariant::Double,      QVariant::String, QVariant::Date,
    QVariant::Time, QVariant::DateTime, QVariant::KeySequence, QVariant::Char,   QVariant::Locale,
};

struct CompoundType {
    int type;
    int partType;
    // Unused places are null. addParts reads only as many names as partsOf returns values, so the
    // two must agree in number.
    const char* parts[4];
    // Colour channels: a value past 255 would make the whole colour invalid.
    bool channels;
};

// The order of the names must match partsOf and fromParts, because a part remembers only its
// index: for a size, index 1 is the height in all three.
const CompoundType s_compoundTypes[] = {
    {QVariant::Point, QVariant::Int, {"X", "Y"}, false},
    {QVariant::PointF, QVariant::Double, {"X", "Y"}, false},
    {QVariant::Size, QVariant::Int, {"Width", "Height"}, false},
    {QVariant::SizeF, QVariant::Double, {"Width", "Height"}, false},
    {QVariant::Rect, QVariant::Int, {"X", "Y", "Width", "Height"}, false},
    {QVariant::RectF, QVariant::Double, {"X", "Y", "Width", "Height"}, false},
    {QVariant::Color, QVariant::Int, {"Red", "Green", "Blue", "Alpha"}, true},
};

const int s_channelMaximum = 255;

const CompoundType* compoundType(int a_type)
{
    for (const CompoundType& compound : s_compoundTypes) {
        if (compound.type == a_type)
            return &compound;
    }
    return nullptr;
}

// The parts of a compound value in the order of the table, as doubles.
QList<double> partsOf(const QVariant& a_value)
{
    switch (static_cast<int>(a_value.type())) {
    case QVariant::Point:
    case QVariant::PointF: {
        const QPointF p = a_value.toPointF();
        return {p.x(), p.y()};
    }
    case QVariant::Size:
    case QVariant::SizeF: {
        const QSizeF s = a_value.toSizeF();
        return {s.width(), s.height()};
    }
    case QVariant::Rect:
    case QVariant::RectF: {
        const QRectF r = a_value.toRectF();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    case QVariant::Color: {
        const QColor c = a_value.value<QColor>();
        return {double(c.red()), double(c.green()), double(c.blue()), double(c.alpha())};
    }
    }
    // Types without parts give an empty list, which makes the loop at the end of changeValue do
    // nothing for them.
    return {};
}

// Integer types are built through their floating-point counterpart and rounded back; a double
// holds any int exactly, so nothing is lost. The list must have as many elements as the type has
// parts, since it is indexed unchecked.
QVariant fromParts(int a_type, const QList<double>& a_p)
{
    switch (a_type) {
    case QVariant::Point: return QPointF(a_p[0], a_p[1]).toPoint();
    case QVariant::PointF: return QPointF(a_p[0], a_p[1]);
    case QVariant::Size: return QSizeF(a_p[0], a_p[1]).toSize();
    case QVariant::SizeF: return QSizeF(a_p[0], a_p[1]);
    case QVariant::Rect: return QRectF(a_p[0], a_p[1], a_p[2], a_p[3]).toRect();
    case QVariant::RectF: return QRectF(a_p[0], a_p[1], a_p[2], a_p[3]);
    case QVariant::Color: return QColor(int(a_p[0]), int(a_p[1]), int(a_p[2]), int(a_p[3]));
    }
    return QVariant();
}

QString compoundText(const QVariant& a_value)
{
    const QList<double> p = partsOf(a_value);
    switch (static_cast<int>(a_value.type())) {
    case QVariant::Point:
    case QVariant::PointF: return QStringLiteral("(%1, %2)").arg(p[0]).arg(p[1]);
    case QVariant::Size:
    case QVariant::SizeF: return QStringLiteral("%1 x %2").arg(p[0]).arg(p[1]);
    case QVariant::Rect:
    // A rectangle at 1, 2 with width 30 and height 40 reads "[(1, 2), 30 x 40]".
    case QVariant::RectF: return QStringLiteral("[(%1, %2), %3 x %4]").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    case QVariant::Color: return QStringLiteral("[%1, %2, %3] (%4)").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    }
    return QString();
}
} // namespace

Q_DECLARE_METATYPE(GroupPropertyType)

QtProperty::QtProperty(QtVariantPropertyManager* a_manager, const QString& a_name)
    : m_manager(a_manager), m_name(a_name)
{
}

QtProperty::~QtProperty() = default;

void QtProperty::addSubProperty(QtProperty* a_property)
{
    if (!a_property || a_property == this || m_subProperties.contains(a_property))
        return;
    m_subProperties.append(a_property);
    // Emitted after the entry is in the list, so a browser that shows this one can add the new row
    // at once.
    emit m_manager->propertyInserted(a_property, this);
}

QtVariantProperty::QtVariantProperty(QtVariantPropertyManager* a_manager, const QString& a_name, int a_type)
    : QtProperty(a_manager, a_name), m_type(a_type)
{
    // Gives the entry a default value of its own type, so it has the right type before the first
    // setValue. A group keeps an invalid QVariant.
    if (hasValue())
        m_value = QVariant(a_type, nullptr);
}

void QtVariantProperty::setValue(const QVariant& a_value)
{
    if (!hasValue())
        return;
    QVariant value = a_value;
    if (value.userType() != m_type && !value.convert(m_type))
        return;
    // Clamping follows conversion, so it works on the final integer: a red of 300 becomes 255 and
    // one of -5 becomes 0.
    if (m_type == QVariant::Int)
        value = qBound(m_minimum, value.toInt(), m_maximum);
    propertyManager()->changeValue(this, value);
}

bool QtVariantProperty::hasValue() const
{
    return m_type != QtVariantPropertyManager::groupTypeId();
}

QString QtVariantProperty::valueText() const
{
    switch (m_type) {
    case QVariant::Bool: return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QVariant::KeySequence: return m_value.value<QKeySequence>().toString(QKeySequence::NativeText);
    case QVariant::Locale: return m_value.toLocale().name();
    }
    if (compoundType(m_type))
        return compoundText(m_value);
    return hasValue() ? m_value.toString() : QString();
}

QtVariantPropertyManager::QtVariantPropertyManager(QObject* a_parent)
    : QObject(a_parent)
{
}

QtVariantPropertyManager::~QtVariantPropertyManager() = default;

int QtVariantPropertyManager::groupTypeId()
{
    return qMetaTypeId<GroupPropertyType>();
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int a_propertyType) const
{
    if (a_propertyType == groupTypeId() || compoundType(a_propertyType))
        return true;
    return std::find(std::begin(s_leafTypes), std::end(s_leafTypes), a_propertyType) != std::end(s_leafTypes);
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int a_propertyType, const QString& a_name)
{
    if (!isPropertyTypeSupported(a_propertyType))
        return nullptr;
    m_properties.emplace_back(new QtVariantProperty(this, a_name, a_propertyType));
    // addParts calls back into addProperty and may make the vector reallocate. This pointer
    // survives that, because the entries are allocated separately and only their unique_ptrs move.
    QtVariantProperty* property = m_properties.back().get();
    addParts(property);
    return property;
}

void QtVariantPropertyManager::addParts(QtVariantProperty* a_whole)
{
    const CompoundType* compound = compoundType(a_whole->m_type);
    if (!compound)
        return;
    const QList<double> values = partsOf(a_whole->m_value);
    for (int i = 0; i < values.size(); ++i) {
        QtVariantProperty* part = addProperty(compound->partType, QString::fromLatin1(compound->parts[i]));
        // Written straight to m_value and before m_whole is set. Going through setValue would emit
        // valueChanged for a part that is not attached yet.
        part->m_value.setValue(values[i]);
        part->m_value.convert(compound->partType);
        part->m_whole = a_whole;
        part->m_part = i;
        if (compound->channels) {
            part->m_minimum = 0;
            part->m_maximum = s_channelMaximum;
        }
        // Comes last because it emits propertyInserted, and a listener should find the part with
        // its value, link and range in place.
        a_whole->addSubProperty(part);
    }
}

// Includes the parts, each after its whole: adding one point yields three entries.
QList<QtProperty*> QtVariantPropertyManager::properties() const
{
    QList<QtProperty*> list;
    for (const std::unique_ptr<QtVariantProperty>& property : m_properties)
        list.append(property.get());
    return list;
}

bool QtVariantPropertyManager::owns(const QtProperty* a_property) const
{
    // Compares addresses only and never reads through a_property; null gives false.
    for (const std::unique_ptr<QtVariantProperty>& property : m_properties) {
        if (property.get() == a_property)
            return true;
    }
    return false;
}

// A whole and its parts stay in step both ways.
void QtVariantPropertyManager::changeValue(QtVariantProperty* a_property, const QVariant& a_value)
{
    // Ends the exchange between whole and parts. With a point (3, 4) and X set to 7, X stores 7
    // and the whole becomes (7, 4). The whole then sets X to 7 and Y to 4, and both calls return
    // here.
    if (a_property->m_value == a_value)
        return;
    // Stored before the signal, because the browsers answer it by reading the text from the entry.
    a_property->m_value = a_value;
    emit valueChanged(a_property, a_value);
    if (QtVariantProperty* whole = a_property->m_whole) {
        QList<double> parts = partsOf(whole->m_value);
        parts[a_property->m_part] = a_value.toDouble();
        whole->setValue(fromParts(whole->m_type, parts));
        return;
    }
    const QList<double> parts = partsOf(a_value);
    const QList<QtProperty*> subs = a_property->subProperties();
    // Relies on the parts being the first sub-entries, in table order. addParts attaches them
    // before addProperty returns, so sub-entries added by a caller come after them. setValue
    // converts each double to the part's own type.
    for (int i = 0; i < parts.size() && i < subs.size(); ++i)
        static_cast<QtVariantProperty*>(subs[i])->setValue(parts[i]);
}
