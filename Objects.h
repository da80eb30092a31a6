/*
 * Defines the project model as QObject classes whose values are properties backed by public
 * fields, so generic code can list, read and write them by name. Setters only assign: they check
 * nothing and emit nothing, and no property has a NOTIFY signal, so a viewer has to read again to
 * see a change. Ownership follows the QObject tree, with inputs as children of their project.
 * Constructors of the classes with enumeration or flag properties first call registerObjectTypes.
 * Two functions at the end build objects to start with.
 */
#pragma once

#include <QChar>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QKeySequence>
#include <QLocale>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTime>

// The project model. Nothing calls the accessors: the inspector and the
// object dump reach every value through the meta-object, so the property
// order below is the order they show.

// One source file of a project.
class Input : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Filename READ getFilename WRITE setFilename)

public:
    // Nothing is registered here, since the only property is a QString, which the meta-type system
    // already knows.
    Input() = default;

    QString getFilename() const { return m_Filename; }
    void setFilename(QString a_value) { m_Filename = a_value; }

    QString m_Filename;
};

// Keeps no list of its inputs: children() is the only record of them. AddInput must not be given
// null, and an input that already has a parent moves from there to this project. Deleting the
// project deletes its inputs.
class Project : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Author READ getAuthor WRITE setAuthor)
    Q_PROPERTY(QString Title READ getTitle WRITE setTitle)
    Q_PROPERTY(QString OutputFilename READ getOutputFilename WRITE setOutputFilename)
    Q_PROPERTY(FileTypes OutputFileType READ getOutputFileType WRITE setOutputFileType)
    Q_PROPERTY(QString Template READ getTemplate WRITE setTemplate)
    Q_PROPERTY(QColor Color READ getColor WRITE setColor)

public:
    // The values count up from HTML = 0. Q_ENUM makes the key names visible at run time, so
    // renaming a key also changes the text shown for it.
    enum FileTypes { HTML, PDF, Markdown };
    Q_ENUM(FileTypes)

    Project();

    QString getAuthor() const { return m_Author; }
    void setAuthor(QString a_value) { m_Author = a_value; }
    QString getTitle() const { return m_Title; }
    void setTitle(QString a_value) { m_Title = a_value; }
    QString getOutputFilename() const { return m_OutputFilename; }
    void setOutputFilename(QString a_value) { m_OutputFilename = a_value; }
    FileTypes getOutputFileType() const { return m_OutputFileType; }
    void setOutputFileType(FileTypes a_value) { m_OutputFileType = a_value; }
    QString getTemplate() const { return m_Template; }
    void setTemplate(QString a_value) { m_Template = a_value; }
    QColor getColor() const { return m_Color; }
    void setColor(QColor a_value) { m_Color = a_value; }

    // The project owns its inputs; they become its children in the order added.
    void AddInput(Input* a_input) { a_input->setParent(this); }

    QString m_Author;
    QString m_Title;
    QString m_OutputFilename;
    // Without this initializer a new project would hold an indeterminate value, as an enumeration
    // has no default of its own.
    FileTypes m_OutputFileType = HTML;
    QString m_Template;
    // A default QColor is invalid, which differs from black; isValid() tells whether a colour has
    // been set.
    QColor m_Color;
};

// Stands on its own: no pointer leads from a Project to an Output, and equal titles or file names
// in the two are not kept in step.
class Output : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ getTitle WRITE setTitle)
    Q_PROPERTY(QString Filename READ getFilename WRITE setFilename)
    Q_PROPERTY(FileTypes FileType READ getFileType WRITE setFileType)

public:
    // Has the same keys as Project::FileTypes but is a distinct type, so a value needs a cast to
    // pass from one to the other, and a new format has to be added to both.
    enum FileTypes { HTML, PDF, Markdown };
    Q_ENUM(FileTypes)

    Output();

    QString getTitle() const { return m_Title; }
    void setTitle(QString a_value) { m_Title = a_value; }
    QString getFilename() const { return m_Filename; }
    void setFilename(QString a_value) { m_Filename = a_value; }
    FileTypes getFileType() const { return m_FileType; }
    void setFileType(FileTypes a_value) { m_FileType = a_value; }

    QString m_Title;
    QString m_Filename;
    FileTypes m_FileType = HTML;
};

// Project names its template by a string, so changing Filename here does not alter any project.
class Template : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Filename READ getFilename WRITE setFilename)
    Q_PROPERTY(QColor Color READ getColor WRITE setColor)

public:
    Template() = default;

    QString getFilename() const { return m_Filename; }
    void setFilename(QString a_value) { m_Filename = a_value; }
    QColor getColor() const { return m_Color; }
    void setColor(QColor a_value) { m_Color = a_value; }

    QString m_Filename;
    QColor m_Color;
};

// Adds no properties to those of QObject, which leaves objectName as the value to show. Other
// objects can be attached to it as children.
class Solution : public QObject {
    Q_OBJECT

public:
    Solution() = default;
};

// One property of each common value type, with enumerations and a flag set,
// for trying out the inspector.
class MyObjectTest : public QObject {
    Q_OBJECT
    Q_PROPERTY(int An_Int_Value READ getAn_Int_Value WRITE setAn_Int_Value)
    Q_PROPERTY(bool A_Bool READ getA_Bool WRITE setA_Bool)
    Q_PROPERTY(double A_Double READ getA_Double WRITE setA_Double)
    Q_PROPERTY(TestEnum An_Enum1 READ getAn_Enum1 WRITE setAn_Enum1)
    Q_PROPERTY(TestEnum An_Enum2 READ getAn_Enum2 WRITE setAn_Enum2)
    Q_PROPERTY(QFlags<TestFlags> A_Flags READ getA_Flags WRITE setA_Flags)
    Q_PROPERTY(QString A_String READ getA_String WRITE setA_String)
    Q_PROPERTY(QDate A_Date READ getA_Date WRITE setA_Date)
    Q_PROPERTY(QTime A_Time READ getA_Time WRITE setA_Time)
    Q_PROPERTY(QDateTime A_Date_and_Time READ getA_Date_and_Time WRITE setA_Date_and_Time)
    Q_PROPERTY(QKeySequence A_Key_Sequence READ getA_Key_Sequence WRITE setA_Key_Sequence)
    Q_PROPERTY(QChar A_Char READ getA_Char WRITE setA_Char)
    Q_PROPERTY(QLocale A_Locale READ getA_Locale WRITE setA_Locale)
    Q_PROPERTY(QPoint A_Point READ getA_Point WRITE setA_Point)
    Q_PROPERTY(QPointF A_PointF READ getA_PointF WRITE setA_PointF)
    Q_PROPERTY(QSize A_Size READ getA_Size WRITE setA_Size)
    Q_PROPERTY(QSizeF A_SizeF READ getA_SizeF WRITE setA_SizeF)
    Q_PROPERTY(QRect A_Rect READ getA_Rect WRITE setA_Rect)
    Q_PROPERTY(QRectF A_RectF READ getA_RectF WRITE setA_RectF)
    Q_PROPERTY(QColor A_Color READ getA_Color WRITE setA_Color)

public:
    // Each value is a separate bit, so flags combine without loss: FlagValue1 | FlagEtc is 1 | 4 =
    // 5. A further flag would have to be 16.
    enum TestFlags { FlagValue1 = 1, AnotherFlagValue = 2, FlagEtc = 4, FlagBlah = 8 };
    Q_FLAG(TestFlags)
    enum TestEnum { EnumValue1, AnotherValue, Etc, Blah };
    Q_ENUM(TestEnum)
    enum AnotherEnum { AEnumValue1, AnAnotherValue, Etc2 };
    Q_ENUM(AnotherEnum)

    MyObjectTest();

    int getAn_Int_Value() const { return m_An_Int_Value; }
    void setAn_Int_Value(int a_value) { m_An_Int_Value = a_value; }
    bool getA_Bool() const { return m_A_Bool; }
    void setA_Bool(bool a_value) { m_A_Bool = a_value; }
    double getA_Double() const { return m_A_Double; }
    void setA_Double(double a_value) { m_A_Double = a_value; }
    TestEnum getAn_Enum1() const { return m_An_Enum1; }
    void setAn_Enum1(TestEnum a_value) { m_An_Enum1 = a_value; }
    TestEnum getAn_Enum2() const { return m_An_Enum2; }
    void setAn_Enum2(TestEnum a_value) { m_An_Enum2 = a_value; }
    QFlags<TestFlags> getA_Flags() const { return m_A_Flags; }
    void setA_Flags(QFlags<TestFlags> a_value) { m_A_Flags = a_value; }
    QString getA_String() const { return m_A_String; }
    void setA_String(QString a_value) { m_A_String = a_value; }
    QDate getA_Date() const { return m_A_Date; }
    void setA_Date(QDate a_value) { m_A_Date = a_value; }
    QTime getA_Time() const { return m_A_Time; }
    void setA_Time(QTime a_value) { m_A_Time = a_value; }
    QDateTime getA_Date_and_Time() const { return m_A_Date_and_Time; }
    void setA_Date_and_Time(QDateTime a_value) { m_A_Date_and_Time = a_value; }
    QKeySequence getA_Key_Sequence() const { return m_A_Key_Sequence; }
    void setA_Key_Sequence(QKeySequence a_value) { m_A_Key_Sequence = a_value; }
    QChar getA_Char() const { return m_A_Char; }
    void setA_Char(QChar a_value) { m_A_Char = a_value; }
    QLocale getA_Locale() const { return m_A_Locale; }
    void setA_Locale(QLocale a_value) { m_A_Locale = a_value; }
    QPoint getA_Point() const { return m_A_Point; }
    void setA_Point(QPoint a_value) { m_A_Point = a_value; }
    QPointF getA_PointF() const { return m_A_PointF; }
    void setA_PointF(QPointF a_value) { m_A_PointF = a_value; }
    QSize getA_Size() const { return m_A_Size; }
    void setA_Size(QSize a_value) { m_A_Size = a_value; }
    QSizeF getA_SizeF() const { return m_A_SizeF; }
    void setA_SizeF(QSizeF a_value) { m_A_SizeF = a_value; }
    QRect getA_Rect() const { return m_A_Rect; }
    void setA_Rect(QRect a_value) { m_A_Rect = a_value; }
    QRectF getA_RectF() const { return m_A_RectF; }
    void setA_RectF(QRectF a_value) { m_A_RectF = a_value; }
    QColor getA_Color() const { return m_A_Color; }
    void setA_Color(QColor a_value) { m_A_Color = a_value; }

    // This field and the next four have fixed starting values; the fields after them start with
    // whatever their Qt type constructs by default.
    int m_An_Int_Value = 10;
    bool m_A_Bool = false;
    double m_A_Double = 11.0;
    TestEnum m_An_Enum1 = EnumValue1;
    TestEnum m_An_Enum2 = EnumValue1;
    // Starts with no flag set, that is 0, which matches none of the enumeration's keys.
    QFlags<TestFlags> m_A_Flags;
    QString m_A_String;
    // The date, the time and the date with time start out null, so isValid() is false for them
    // until a value is set.
    QDate m_A_Date;
    QTime m_A_Time;
    QDateTime m_A_Date_and_Time;
    QKeySequence m_A_Key_Sequence;
    QChar m_A_Char;
    // Takes the application's default locale at construction, so the starting value can differ
    // from one machine to another.
    QLocale m_A_Locale;
    // Points start at (0, 0), while a default QSize or QSizeF is invalid with -1 for both width
    // and height. The rectangles start with no extent.
    QPoint m_A_Point;
    QPointF m_A_PointF;
    QSize m_A_Size;
    QSizeF m_A_SizeF;
    QRect m_A_Rect;
    QRectF m_A_RectF;
    QColor m_A_Color;
};

// Has to stand outside the class, after its definition and before registerObjectTypes, whose
// registration of this type relies on it. The enumerations need no such line because Q_ENUM
// declares them.
Q_DECLARE_METATYPE(QFlags<MyObjectTest::TestFlags>)

// The meta-object reads and writes these properties by the type names
// written in the declarations, and shows the enumerations by key.
inline void registerObjectTypes()
{
    // The static is initialized by the first call only, and C++11 makes other threads wait for it,
    // so every constructor may call this cheaply. As the function is inline, all source files that
    // include the header share the one static.
    static const bool registered = [] {
        qRegisterMetaType<Project::FileTypes>();
        qRegisterMetaType<Output::FileTypes>();
        qRegisterMetaType<MyObjectTest::TestEnum>();
        qRegisterMetaType<MyObjectTest::AnotherEnum>();
        // The name is given because the Q_PROPERTY line spells the type without its class. A
        // lookup by "QFlags<TestFlags>" would not find the fully qualified name, so the two
        // spellings must stay the same.
        qRegisterMetaType<QFlags<MyObjectTest::TestFlags>>("QFlags<TestFlags>");
        return true;
    }();
    (void)registered;
}

// Inline because the definition stands in a header that several source files may include.
// Registering in the constructor means the types are known before any property of the object can
// be read.
inline Project::Project()
{
    registerObjectTypes();
}

inline Output::Output()
{
    registerObjectTypes();
}

inline MyObjectTest::MyObjectTest()
{
    registerObjectTypes();
}

// A new test object without parent; the caller owns it. It has no children.
inline MyObjectTest* MakeTestObjectTree()
{
    return new MyObjectTest;
}

// The start-up's sample project "P1" with its two inputs, without parent.
inline Project* MakeSampleProject()
{
    auto* project = new Project;
    project->setObjectName(QStringLiteral("P1"));
    // Writing the field directly has the same effect as the setter, which does nothing but assign.
    project->m_Author = QStringLiteral("Mara Ellison");
    project->setTitle(QStringLiteral("Title"));
    project->setOutputFilename(QStringLiteral("OutFile.pdf"));
    // Replaces the HTML default to agree with the ".pdf" name above. Nothing derives one from the
    // other, so both have to be changed together.
    project->setOutputFileType(Project::PDF);
    project->setTemplate(QStringLiteral("Templ.tmpl"));
    project->setColor(QColor(1, 2, 3, 255));
    // The order of the names is the order of the children, so InFile1 comes first under the
    // project.
    for (const char* name : {"InFile1", "InFile2"}) {
        auto* input = new Input;
        input->setObjectName(QString::fromLatin1(name));
        // The file name follows from the object name: "InFile1" becomes "InFile1.md".
        input->m_Filename = input->objectName() + QStringLiteral(".md");
        project->AddInput(input);
    }
    // The caller owns the project and, through it, both inputs; deleting the project is enough to
    // free all three.
    return project;
}
