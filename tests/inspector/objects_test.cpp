/*
 * Checks the project classes through Qt's meta-object system instead of their own getters, so a
 * renamed, reordered or dropped property or enumeration key shows up here. The first two tests
 * walk tables of expected names and values against each static meta-object and need no instance.
 * The third reads a new test object's properties by name. The last one follows ownership: adding
 * an input makes it a QObject child, so it can move between projects and dies with the one that
 * holds it.
 */
#include "Objects.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Counts from index 0, not from propertyOffset(), so inherited properties come first. That is why
// objectName leads each expected list.
QStringList propertyNames(const QMetaObject& a_meta)
{
    QStringList names;
    for (int i = 0; i < a_meta.propertyCount(); ++i)
        names.append(QString::fromLatin1(a_meta.property(i).name()));
    return names;
}

TEST(ProjectObjects, MetaObjectsListThePropertiesInOrderAfterObjectName)
{
    struct Case {
        const QMetaObject* meta;
        QStringList properties;
        int enumerators;
    };
    const Case cases[] = {
        {&Project::staticMetaObject,
         {"objectName", "Author", "Title", "OutputFilename", "OutputFileType", "Template", "Color"},
         1},
        {&Input::staticMetaObject, {"objectName", "Filename"}, 0},
        {&Output::staticMetaObject, {"objectName", "Title", "Filename", "FileType"}, 1},
        {&Template::staticMetaObject, {"objectName", "Filename", "Color"}, 0},
        {&Solution::staticMetaObject, {"objectName"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(propertyNames(*c.meta), c.properties) << c.meta->className();
        // Subtracting the offset leaves out enumerators inherited from base classes and counts the
        // class's own.
        EXPECT_EQ(c.meta->enumeratorCount() - c.meta->enumeratorOffset(), c.enumerators) << c.meta->className();
    }
    const QMetaObject& test = MyObjectTest::staticMetaObject;
    // One inherited objectName at index 0 plus twenty own properties, so the own ones run from
    // index 1 to 20.
    EXPECT_EQ(test.propertyCount(), 21);
    EXPECT_EQ(test.property(1).name(), QByteArray("An_Int_Value"));
    EXPECT_EQ(test.property(20).name(), QByteArray("A_Color"));
}

TEST(ProjectObjects, EnumerationsAreRegisteredWithTheirKeysInOrder)
{
    struct Case {
        const QMetaObject* meta;
        // Relative to the class's own enumerators; the loop adds enumeratorOffset() to get the
        // absolute index.
        int index;
        const char* name;
        bool isFlag;
        QList<QPair<QByteArray, int>> keys;
    };
    const Case cases[] = {
        {&MyObjectTest::staticMetaObject, 0, "TestFlags", true,
         {{"FlagValue1", 1}, {"AnotherFlagValue", 2}, {"FlagEtc", 4}, {"FlagBlah", 8}}},
        {&MyObjectTest::staticMetaObject, 1, "TestEnum", false,
         {{"EnumValue1", 0}, {"AnotherValue", 1}, {"Etc", 2}, {"Blah", 3}}},
        {&MyObjectTest::staticMetaObject, 2, "AnotherEnum", false,
         {{"AEnumValue1", 0}, {"AnAnotherValue", 1}, {"Etc2", 2}}},
        {&Project::staticMetaObject, 0, "FileTypes", false, {{"HTML", 0}, {"PDF", 1}, {"Markdown", 2}}},
        {&Output::staticMetaObject, 0, "FileTypes", false, {{"HTML", 0}, {"PDF", 1}, {"Markdown", 2}}},
    };
    for (const Case& c : cases) {
        const QMetaEnum e = c.meta->enumerator(c.meta->enumeratorOffset() + c.index);
        EXPECT_STREQ(e.name(), c.name);
        EXPECT_EQ(e.isFlag(), c.isFlag) << c.name;
        // Has to stop the test on a mismatch, because the loop below uses the key index to read
        // the expected list as well.
        ASSERT_EQ(e.keyCount(), c.keys.size()) << c.name;
        for (int i = 0; i < e.keyCount(); ++i) {
            // Wrapped in a QByteArray so that the text is compared and not the pointers.
            EXPECT_EQ(QByteArray(e.key(i)), c.keys[i].first) << c.name;
            EXPECT_EQ(e.value(i), c.keys[i].second) << c.name;
        }
    }
}

TEST(ProjectObjects, FreshTestObjectReportsItsStartValues)
{
    std::unique_ptr<MyObjectTest> object(MakeTestObjectTree());
    EXPECT_EQ(object->parent(), nullptr);
    EXPECT_TRUE(object->children().isEmpty());
    EXPECT_EQ(object->property("An_Int_Value").toInt(), 10);
    EXPECT_EQ(object->property("A_Bool"), QVariant(false));
    EXPECT_EQ(object->property("A_Double").toDouble(), 11.0);
    EXPECT_EQ(object->property("An_Enum1").value<MyObjectTest::TestEnum>(), MyObjectTest::EnumValue1);
    EXPECT_EQ(object->property("An_Enum2").value<MyObjectTest::TestEnum>(), MyObjectTest::EnumValue1);
    EXPECT_EQ(object->property("A_Flags").toInt(), 0);
    // Stricter than isEmpty(): a string set to empty text but not null would fail.
    EXPECT_TRUE(object->property("A_String").toString().isNull());
    EXPECT_TRUE(object->property("A_Date").toDate().isNull());
    EXPECT_TRUE(object->property("A_Date_and_Time").toDateTime().isNull());
    // Width and height of -1 are what a default-constructed QSize holds, Qt's invalid size; a size
    // of 0 by 0 would fail.
    EXPECT_EQ(object->property("A_Size").toSize(), QSize(-1, -1));
    EXPECT_EQ(object->property("A_SizeF").toSizeF(), QSizeF(-1, -1));
    EXPECT_TRUE(object->property("A_Rect").toRect().isNull());
    EXPECT_FALSE(object->property("A_Color").value<QColor>().isValid());
    EXPECT_EQ(object->property("A_Locale").toLocale(), QLocale());
}

TEST(ProjectObjects, InputsBecomeTheProjectsChildrenAndGoWithIt)
{
    auto* project = new Project;
    EXPECT_TRUE(project->children().isEmpty());
    EXPECT_EQ(project->property("OutputFileType").value<Project::FileTypes>(), Project::HTML);
    // A QPointer turns null when its object is destroyed, which lets the end of the test see who
    // survived.
    QPointer<Input> first = new Input;
    QPointer<Input> second = new Input;
    project->AddInput(first);
    project->AddInput(second);
    EXPECT_EQ(project->children(), (QObjectList() << first.data() << second.data()));

    Project other;
    // A QObject has one parent at a time, so joining the second project takes the input out of the
    // first one's children.
    other.AddInput(first);
    EXPECT_EQ(project->children(), (QObjectList() << second.data()));
    EXPECT_EQ(first->parent(), &other);

    // Comes after the move on purpose: the input still held here goes too, while the moved one
    // lives until the other project leaves scope.
    delete project;
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());
}
} // namespace
