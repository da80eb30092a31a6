/*
 * Checks the EnumEditor widget, the function that opens one editor per enumeration, and two small
 * helpers for making objects and laying out widgets. An editor shows a flag set as a list and a
 * plain enumeration as a combo box; a choice made there sets the number in the spin box and the
 * key text in the label. The enumerations come from MyObjectTest's static meta-object, so no
 * instance is needed.
 */
#include "EnumEditor.h"
#include "Objects.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <memory>

namespace {
QMetaEnum testEnumerator(const char* a_name)
{
    const QMetaObject& meta = MyObjectTest::staticMetaObject;
    // The name must match exactly: an unknown one gives index -1 and so an invalid QMetaEnum.
    return meta.enumerator(meta.indexOfEnumerator(a_name));
}

TEST(EnumEditor, AFlagSetIsEditedByItsKeysInAList)
{
    std::unique_ptr<EnumEditor> editor(new EnumEditor(testEnumerator("TestFlags")));
    // Nothing here calls show(), so the constructor has to do it.
    EXPECT_TRUE(editor->isVisible());
    ASSERT_NE(editor->enumList, nullptr);
    EXPECT_EQ(editor->enumCombo, nullptr);
    ASSERT_EQ(editor->enumList->count(), 4);
    EXPECT_EQ(editor->enumList->item(2)->text(), QStringLiteral("FlagEtc"));

    editor->enumList->item(0)->setSelected(true);
    editor->enumList->item(2)->setSelected(true);
    // The values of the two chosen keys are combined to 5, and the label joins their names with
    // "|".
    EXPECT_EQ(editor->valueSpinBox->value(), 5);
    EXPECT_EQ(editor->valueLabel->text(), QStringLiteral("FlagValue1|FlagEtc"));

    // An empty selection does not reset anything: number and label stay at the last choice.
    editor->enumList->clearSelection();
    EXPECT_EQ(editor->valueSpinBox->value(), 5);
    EXPECT_EQ(editor->valueLabel->text(), QStringLiteral("FlagValue1|FlagEtc"));
}

TEST(EnumEditor, AnEnumerationStartsAtItsFirstKeyWithTheValueUnset)
{
    struct Case {
        const char* enumeration;
        int choice;
        int value;
        const char* key;
    };
    const Case cases[] = {
        {"TestEnum", 3, 3, "Blah"},
        {"TestEnum", 1, 1, "AnotherValue"},
        {"AnotherEnum", 2, 2, "Etc2"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EnumEditor> editor(new EnumEditor(testEnumerator(c.enumeration)));
        ASSERT_NE(editor->enumCombo, nullptr);
        EXPECT_EQ(editor->enumList, nullptr);
        EXPECT_EQ(editor->enumCombo->currentIndex(), 0);
        EXPECT_EQ(editor->valueSpinBox->value(), 0);
        // Row 0 is current, yet the label stays empty until the choice changes. Each case
        // therefore picks a row other than 0, as setting the current row again signals no change.
        EXPECT_TRUE(editor->valueLabel->text().isEmpty());
        editor->enumCombo->setCurrentIndex(c.choice);
        EXPECT_EQ(editor->valueSpinBox->value(), c.value) << c.key;
        EXPECT_EQ(editor->valueLabel->text(), QString::fromLatin1(c.key));
        // Typing a value changes nothing else.
        editor->valueSpinBox->setValue(0);
        EXPECT_EQ(editor->valueLabel->text(), QString::fromLatin1(c.key));
    }
}

TEST(EnumEditor, TheTestOpensOneEditorPerEnumerationOfTheTestObject)
{
    EnumPropertyEditorTest();
    QStringList kinds;
    // The editors are top-level windows that the function does not hand back, so they are found
    // here and deleted to keep them out of later tests.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<EnumEditor*>(window)) {
            kinds << QString::fromLatin1(editor->metaEnum.name()) + (editor->enumList ? "/list" : "/combo");
            delete editor;
        }
    }
    EXPECT_EQ(kinds.size(), 3);
    // The order of top-level widgets is not fixed, so only presence is checked.
    for (const char* kind : {"TestFlags/list", "TestEnum/combo", "AnotherEnum/combo"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;
}

TEST(ClassObjectFactory, MakesTheListedClassesByExactName)
{
    for (const char* name : {"QObject", "QWidget", "QTableView", "QTableWidget", "QLabel", "QPushButton",
                             "QVBoxLayout", "QHBoxLayout", "QAction", "QActionGroup", "QButtonGroup", "QThread",
                             "QTimer"}) {
        std::unique_ptr<QObject> object(classObjectFactory(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->metaObject()->className(), name);
        EXPECT_EQ(object->parent(), nullptr);
    }
    // A different case, an empty name and a real Qt class that is not on the list all give null
    // and the same message.
    for (const char* name : {"qobject", "", "QDialog"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(classObjectFactory(name), nullptr) << name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unrecognized class name, ignoring\n");
    }
}

TEST(WrapWidgetInLayout, GivesTheContainerAMarginlessLayout)
{
    QWidget container;
    // Created without a parent; the layout hands it to the container, which then deletes it.
    auto* content = new QLabel;
    EXPECT_EQ(WrapWidgetInLayout(&container, content), &container);
    ASSERT_NE(container.layout(), nullptr);
    EXPECT_EQ(container.layout()->indexOf(content), 0);
    EXPECT_EQ(container.layout()->spacing(), 0);
    EXPECT_EQ(container.layout()->contentsMargins(), QMargins());
    EXPECT_EQ(content->parentWidget(), &container);
}
} // namespace
