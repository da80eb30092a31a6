/*
 * Checks that the channels of a colour property stay within 0 to 255, both when set through the
 * property manager and when set in the spin box the factory makes. The fixture builds one colour
 * property; a value given to one of its four sub-properties travels up into the parent's QColor,
 * which the tests compare with the expected colour. The last test shows that other integer entries
 * have no such range.
 */
#include "QtPropertyBrowser.h"

#include <QColor>
#include <QPoint>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {
// A colour entry with its four parts, as the property views make it.
class ColourParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_colour = m_manager.addProperty(QVariant::Color, QStringLiteral("Color"));
        ASSERT_NE(m_colour, nullptr);
        m_colour->setValue(QColor(10, 20, 30, 40));
        // The tests index the parts from 0 to 3, in the order red, green, blue, alpha that with()
        // also uses.
        ASSERT_EQ(m_colour->subProperties().size(), 4);
    }
    QtVariantProperty* part(int a_index) const
    {
        return static_cast<QtVariantProperty*>(m_colour->subProperties().at(a_index));
    }
    QColor colour() const { return m_colour->value().value<QColor>(); }
    // The colour with channel a_index replaced.
    static QColor with(int a_index, int a_value)
    {
        int channels[4] = {10, 20, 30, 40};
        channels[a_index] = a_value;
        return QColor(channels[0], channels[1], channels[2], channels[3]);
    }

    QtVariantPropertyManager m_manager;
    QtVariantEditorFactory m_factory;
    QtVariantProperty* m_colour = nullptr;
};

struct ChannelCase {
    int given;
    int kept;
};

// Out of range goes to the nearer end; the other three channels stay.
const ChannelCase s_channels[] = {{300, 255}, {256, 255}, {-1, 0}, {-300, 0}, {255, 255}, {0, 0}, {128, 128}};

TEST_F(ColourParts, TheManagerKeepsEachChannelWithin0To255)
{
    for (int index = 0; index < 4; ++index) {
        for (const ChannelCase& c : s_channels) {
            // Starting from the same colour keeps the cases independent: part 3 given 300 must
            // yield (10, 20, 30, 255), whatever the case before it left.
            m_colour->setValue(QColor(10, 20, 30, 40));
            part(index)->setValue(c.given);
            const QString name = part(index)->propertyName();
            EXPECT_EQ(part(index)->value().toInt(), c.kept) << name.toStdString() << " " << c.given;
            // QColor turns invalid when built from a channel outside 0 to 255, so a channel passed
            // on unclamped would show here.
            EXPECT_TRUE(colour().isValid()) << name.toStdString() << " " << c.given;
            EXPECT_EQ(colour(), with(index, c.kept)) << name.toStdString() << " " << c.given;
        }
    }
}

TEST_F(ColourParts, EachPartEditorOffersOnly0To255)
{
    for (int index = 0; index < 4; ++index) {
        m_colour->setValue(QColor(10, 20, 30, 40));
        // Made without a parent, the editor belongs to the unique_ptr alone.
        std::unique_ptr<QWidget> editor(m_factory.createEditor(part(index), nullptr));
        auto* box = qobject_cast<QSpinBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), 0);
        EXPECT_EQ(box->maximum(), 255);
        // The spin box itself cuts 300 to its maximum, so 255 is what reaches the property.
        box->setValue(300);
        EXPECT_EQ(colour(), with(index, 255)) << part(index)->propertyName().toStdString();
        box->setValue(-5);
        EXPECT_EQ(colour(), with(index, 0)) << part(index)->propertyName().toStdString();
    }
}

TEST_F(ColourParts, OtherIntegerEntriesKeepTheWholeRange)
{
    QtVariantProperty* point = m_manager.addProperty(QVariant::Point, QStringLiteral("Point"));
    auto* x = static_cast<QtVariantProperty*>(point->subProperties().at(0));
    x->setValue(100000);
    EXPECT_EQ(point->value().toPoint(), QPoint(100000, 0));
    QtVariantProperty* number = m_manager.addProperty(QVariant::Int, QStringLiteral("Number"));
    number->setValue(-70000);
    EXPECT_EQ(number->value().toInt(), -70000);
    std::unique_ptr<QWidget> editor(m_factory.createEditor(number, nullptr));
    auto* box = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    // With a range of 0 to 255 the box would start at 0 instead.
    EXPECT_EQ(box->value(), -70000);
    EXPECT_EQ(box->maximum(), std::numeric_limits<int>::max());
}
} // namespace
