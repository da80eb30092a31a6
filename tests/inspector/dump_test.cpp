/*
 * Checks the text that Visit produces through a SerializeVisitor, and the order of the walk
 * through a RecordingVisitor that logs its callbacks. The Dump fixture writes an object to one
 * fixed file in a temporary directory and returns the bytes, which the tests compare with the
 * expected text. UnsafeDumpPlace builds on it and first puts a link, another user's file or a
 * folder where the dump should go, then looks at the printed message and at what is left in the
 * directory.
 */
#include "ObjectVisitor.h"
#include "Objects.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::unique_ptr<Project> sampleProject()
{
    // The caller owns the project, and the inputs are its QObject children, so they go when it
    // goes.
    return std::unique_ptr<Project>(MakeSampleProject());
}

// Gives the address as a decimal number, the form a dump uses in place of a missing or too short
// object name.
QByteArray address(QObject* a_object)
{
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(a_object)));
}

class Dump : public ::testing::Test {
protected:
    QByteArray dump(QObject* a_object)
    {
        {
            // The inner block ends the visitor's life before the file is opened, so whatever its
            // destructor does to finish the dump is done by the time of reading.
            SerializeVisitor visitor(path().toLocal8Bit().constData());
            Visit(visitor, a_object);
        }
        QFile file(path());
        // The marker text tells a missing file from an empty dump.
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    // Every dump of a test goes to this same path, which lets tests prepare the place beforehand
    // or dump twice.
    QString path() const { return m_dir.filePath(QStringLiteral("object-dump.txt")); }

    QTemporaryDir m_dir;
};

TEST_F(Dump, AnInputOnItsOwn)
{
    std::unique_ptr<Project> project = sampleProject();
    // Dumped on its own, the input's header has no "P1/" in front, although the project is still
    // its parent.
    EXPECT_EQ(dump(project->children().first()), QByteArray("[InFile1]\n"
                                                           "class=Input\n"
                                                           "objectName=InFile1\n"
                                                           "Filename=InFile1.md\n"
                                                           "; end of InFile1\n"
                                                           "\n"));
}

TEST_F(Dump, AProjectWithItsInputsNestsTheirSectionsUnderItsPath)
{
    std::unique_ptr<Project> project = sampleProject();
    // Child sections come after the parent's properties but before its "; end of P1" line. Only
    // the header carries the path: "[P1/InFile1]" is closed by "; end of InFile1". The enumeration
    // is written by its key, PDF, and the colour as #010203.
    EXPECT_EQ(dump(project.get()), QByteArray("[P1]\n"
                                              "class=Project\n"
                                              "objectName=P1\n"
                                              "Author=Mara Ellison\n"
                                              "Title=Title\n"
                                              "OutputFilename=OutFile.pdf\n"
                                              "OutputFileType=PDF\n"
                                              "Template=Templ.tmpl\n"
                                              "Color=#010203\n"
                                              "[P1/InFile1]\n"
                                              "class=Input\n"
                                              "objectName=InFile1\n"
                                              "Filename=InFile1.md\n"
                                              "; end of InFile1\n"
                                              "\n"
                                              "[P1/InFile2]\n"
                                              "class=Input\n"
                                              "objectName=InFile2\n"
                                              "Filename=InFile2.md\n"
                                              "; end of InFile2\n"
                                              "\n"
                                              "; end of P1\n"
                                              "\n"));
}

TEST_F(Dump, TheTestObjectIsWrittenUnderItsAddress)
{
    std::unique_ptr<MyObjectTest> object(MakeTestObjectTree());
    const QList<QByteArray> lines = dump(object.get()).split('\n');
    ASSERT_EQ(lines.size(), 26); // head, class, 21 properties, end, empty line, after it
    EXPECT_EQ(lines[0], "[" + address(object.get()) + "]");
    EXPECT_EQ(lines[1], "class=MyObjectTest");
    EXPECT_EQ(lines[2], "objectName=");
    EXPECT_EQ(lines[3], "An_Int_Value=10");
    EXPECT_EQ(lines[4], "A_Bool=false");
    EXPECT_EQ(lines[5], "A_Double=11");
    EXPECT_EQ(lines[6], "An_Enum1=EnumValue1");
    EXPECT_EQ(lines[9], "A_String=");
    EXPECT_EQ(lines[23], "; end of " + address(object.get()));
    EXPECT_EQ(lines[24], "");
}

TEST_F(Dump, ShortNamesGiveWayToTheAddressAndOddNamesStayAsTheyAre)
{
    // A name needs at least two characters to serve as the header: "x" gives way to the address
    // while "xy" is kept. Slash and bracket are not escaped, even though headers use both
    // themselves.
    struct Case {
        QString name;
        QByteArray head; // empty: the address
    };
    const Case cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("x"), QByteArray()},
        {QStringLiteral("xy"), "xy"},
        {QStringLiteral("a/b]c"), "a/b]c"},
    };
    for (const Case& c : cases) {
        Solution object;
        object.setObjectName(c.name);
        const QByteArray name = c.head.isEmpty() ? address(&object) : c.head;
        // The objectName line keeps the real name even where the address replaces it: "x" gives
        // "objectName=x" between a header and an end line that both hold the address.
        EXPECT_EQ(dump(&object), "[" + name + "]\nclass=Solution\nobjectName=" + c.name.toLocal8Bit() +
                                     "\n; end of " + name + "\n\n")
            << c.name.toStdString();
    }
}

TEST_F(Dump, EachDumpReplacesTheLastAndValuesAreWrittenUnchanged)
{
    std::unique_ptr<Project> project = sampleProject();
    // The longer project dump comes first, so any rest of it after the short second dump would
    // break the comparison.
    dump(project.get());
    Input* input = static_cast<Input*>(project->children().first());
    // The line break goes out as it is, so one property may take two lines of the dump, here
    // "Filename=two" and "lines".
    input->setFilename(QStringLiteral("two\nlines"));
    EXPECT_EQ(dump(input), QByteArray("[InFile1]\nclass=Input\nobjectName=InFile1\nFilename=two\nlines\n"
                                      "; end of InFile1\n\n"));
}

// Records the walk; as a writing visitor it hands each property a new value.
class RecordingVisitor : public Visitor {
public:
    explicit RecordingVisitor(bool a_writing) : m_writing(a_writing) {}
    void enterObject(const char* a_class, const char* a_name) override
    {
        calls << QStringLiteral("enter %1 %2").arg(a_class, a_name);
    }
    void leaveObject(const char* a_class, const char* a_name) override
    {
        calls << QStringLiteral("leave %1 %2").arg(a_class, a_name);
    }
    // a_value carries data both ways: a reading visitor finds the property's value in it, while a
    // writing one gets it invalid and leaves the new value there for Visit to store.
    void visit(const char* a_class, const char* a_property, QVariant::Type, QVariant& a_value) override
    {
        calls << QStringLiteral("%1::%2 %3").arg(a_class, a_property, a_value.isValid() ? "valid" : "invalid");
        if (m_writing)
            a_value = QStringLiteral("new-%1").arg(a_property);
    }
    bool isWriting() override { return m_writing; }
    // Callbacks in the order they came, one string each, so a single comparison checks both order
    // and content.
    QStringList calls;

private:
    bool m_writing;
};

TEST(Visit, WalksObjectThenPropertiesThenChildrenWithTheDeclaringClass)
{
    std::unique_ptr<Project> project = sampleProject();
    Input* input = static_cast<Input*>(project->children().first());
    RecordingVisitor reader(false);
    Visit(reader, input);
    // The class passed with a property is the one that declares it, so objectName comes under
    // QObject although the object is an Input.
    EXPECT_EQ(reader.calls, (QStringList{"enter Input InFile1", "QObject::objectName valid", "Input::Filename valid",
                                         "leave Input InFile1"}));

    RecordingVisitor writer(true);
    Visit(writer, input);
    // The leave call still says InFile1 although objectName was replaced in between, so the name
    // passed there is the one from before the change.
    EXPECT_EQ(writer.calls, (QStringList{"enter Input InFile1", "QObject::objectName invalid",
                                         "Input::Filename invalid", "leave Input InFile1"}));
    EXPECT_EQ(input->objectName(), QStringLiteral("new-objectName"));
    EXPECT_EQ(input->getFilename(), QStringLiteral("new-Filename"));
}

// The dump's folder is one every local user may write to.
class UnsafeDumpPlace : public Dump {
protected:
    // Gives back what the dump printed, not what it wrote; contents() reads the file.
    QByteArray dumpWithOutput(QObject* a_object)
    {
        testing::internal::CaptureStdout();
        dump(a_object);
        return QByteArray::fromStdString(testing::internal::GetCapturedStdout());
    }
    QByteArray contents(const QString& a_path)
    {
        QFile file(a_path);
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
    }
    // ASSERT_TRUE returns from the enclosing function without a value, so this helper has to be
    // void.
    void makeFile(const QString& a_path, const QByteArray& a_bytes)
    {
        QFile file(a_path);
        ASSERT_TRUE(file.open(QFile::WriteOnly));
        file.write(a_bytes);
    }
    // Folders are not counted, so a folder put at the dump's path leaves the number at 0.
    int filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::System).size(); }
};

TEST_F(UnsafeDumpPlace, APlantedLinkIsReplacedNotFollowed)
{
    const QString victim = m_dir.filePath(QStringLiteral("victim"));
    makeFile(victim, "precious");
    // The dump's path now leads to the victim: a writer that opened it in the usual way would
    // overwrite "precious".
    ASSERT_EQ(symlink(victim.toLocal8Bit().constData(), path().toLocal8Bit().constData()), 0);
    Solution object;
    object.setObjectName(QStringLiteral("S1"));
    dumpWithOutput(&object);
    EXPECT_EQ(contents(victim), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(contents(path()).startsWith("[S1]\n"));
    struct stat info;
    ASSERT_EQ(stat(path().toLocal8Bit().constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UnsafeDumpPlace, AnotherUsersFileIsLeftAloneWithALine)
{
    // Only root can give a file away. Root may also write to any user's file, so permissions alone
    // would not keep "theirs" in place; the dump itself has to decline.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    makeFile(path(), "theirs");
    ASSERT_EQ(chown(path().toLocal8Bit().constData(), 65534, 65534), 0);
    Solution object;
    const QByteArray output = dumpWithOutput(&object);
    EXPECT_EQ(contents(path()), QByteArray("theirs"));
    EXPECT_TRUE(output.contains("skipped")) << output.constData();
    // The one file left is the one made above.
    EXPECT_EQ(filesInFolder(), 1); // no temporary file left behind
}

TEST_F(UnsafeDumpPlace, AnUnwritablePlaceSkipsTheDumpWithALine)
{
    const QString folder = m_dir.filePath(QStringLiteral("object-dump.txt"));
    // The folder has something in it, so the test can also see that neither it nor its content is
    // cleared away to make room for the dump.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    Solution object;
    const QByteArray output = dumpWithOutput(&object); // the path is a folder
    EXPECT_TRUE(output.contains("Object dump")) << output.constData();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(filesInFolder(), 0);

    // Here the parent folders are missing. Visit must accept a visitor that is not open, as
    // callers may not have asked isOpen() first.
    SerializeVisitor missing(m_dir.filePath(QStringLiteral("no/such/folder/dump.txt")).toLocal8Bit().constData());
    EXPECT_FALSE(missing.isOpen());
    Visit(missing, &object); // writes nothing and does not fail
}
} // namespace
