/*
 * Runs one plain-text editor window over one document: opening, editing, saving and closing.
 * newFile and loadFile both name the document, start tracking changes and reserve a preview file.
 * Saving funnels through saveFile, which asks before losing undecodable bytes, writes, and then
 * lets setCurrentFile adopt the name and reset the flags. Closing runs maybeSave, whose false
 * result keeps the window open. The members curFile, isUntitled and m_undecodable carry the state
 * between these steps, so their order matters.
 */
#include "MdiChild.h"

#include "FileSave.h"
#include "MarkdownHighlighter.h"
#include "Prompts.h"
#include "Utilities.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextDocumentFragment>
#include <QTextStream>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// Shared by all windows. A change affects the next newTempName call, while preview files already
// made stay where they are.
QString s_temporaryFolder = QStringLiteral("/var/tmp");

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy would restore once too often.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString localeCodecName()
{
    return QString::fromLatin1(QTextCodec::codecForLocale()->name());
}

QString replacementSign()
{
    return QString(QChar(QChar::ReplacementCharacter));
}

// The text through the locale's codec, or the one a byte order mark names.
// a_undecodable: some bytes had no character and show as U+FFFD.
QString decodeText(const QByteArray& a_bytes, bool& a_undecodable)
{
    // A byte order mark wins over the locale; without one the locale's codec decodes.
    QTextCodec* codec = QTextCodec::codecForUtfText(a_bytes, QTextCodec::codecForLocale());
    QTextCodec::ConverterState state;
    QString text = codec->toUnicode(a_bytes.constData(), a_bytes.size(), &state);
    // A sequence cut off by the end of the file is held back, not replaced.
    if (state.remainingChars > 0)
        text += QChar(QChar::ReplacementCharacter);
    // In a UTF-8 locale, a file ending in the two bytes E2 82 (a cut-off euro sign) has no invalid
    // characters but leaves bytes remaining, so both counts are checked.
    a_undecodable = state.invalidChars > 0 || state.remainingChars > 0;
    return text;
}
} // namespace

MdiChild::MdiChild()
{
    highlighter = new MarkdownHighlighter(document());
    // An accepted close deletes the object, so a window that gets closed must live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    isUntitled = true;
    connect(document(), &QTextDocument::contentsChanged, this, &MdiChild::documentContentsChanged);
    setStyleSheet(QStringLiteral("QTextEdit { font: 12pt \"Courier\"; }"));
    setAcceptRichText(false);
}

MdiChild::~MdiChild()
{
    removeTempFile();
    // Receivers run when the preview file is already gone and the object is being destroyed.
    emit closing();
}

void MdiChild::newFile()
{
    static int sequenceNumber = 1;
    isUntitled = true;
    // The counter runs across all windows and is never reset: document1.txt, then document2.txt.
    // The result is a bare name and not a path, which is why isUntitled sends save() to saveAs(),
    // where it serves as the suggestion.
    curFile = tr("document%1.txt").arg(sequenceNumber++);
    // Qt shows the modified mark at "[*]" while the window's modified flag is set, and nothing
    // there otherwise.
    setWindowTitle(curFile + QStringLiteral("[*]"));
    watchModifications();
    newTempName();
}

bool MdiChild::loadFile(const QString& a_fileName)
{
    QFile file(a_fileName);
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        Prompts::current().tell(this, QMessageBox::Warning, tr("MDI"),
                                tr("Cannot read file %1:\n%2.").arg(a_fileName, file.errorString()));
        return false;
    }
    bool undecodable = false;
    {
        // The inner scope ends before the warning below, so the message box appears with the
        // normal cursor.
        WaitCursor wait;
        setPlainText(decodeText(file.readAll(), undecodable));
    }
    setCurrentFile(a_fileName);
    // Must follow setCurrentFile, which clears the flag; set earlier, the warning and the later
    // question would be lost.
    m_undecodable = undecodable;
    watchModifications();
    newTempName();
    if (m_undecodable)
        Prompts::current().tell(this, QMessageBox::Warning, tr("MDI"),
                                tr("%1 holds bytes that cannot be shown: they are not valid %2 text and appear "
                                   "as %3.\nSaving over the file would write %3 in their place, so you will be "
                                   "asked first.")
                                    .arg(a_fileName, localeCodecName(), replacementSign()));
    return true;
}

QString MdiChild::toPlainText() const
{
    // The raw text keeps non-breaking spaces, which Qt's own toPlainText turns into ordinary ones.
    // In exchange, Qt's internal separators have to be turned into line feeds here.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool MdiChild::save()
{
    return isUntitled ? saveAs() : saveFile(curFile);
}

bool MdiChild::saveAs()
{
    const QString fileName = Prompts::current().saveFileName(this, tr("Save As"), curFile);
    if (fileName.isEmpty())
        return false;
    // The new name is adopted only after a successful write, so a cancelled dialog or a failed
    // save leaves the document under its old name.
    return saveFile(fileName);
}

bool MdiChild::saveFile(const QString& a_fileName)
{
    if (!mayReplaceUndecodableBytes(a_fileName))
        return false;
    // Encoded as a text stream encodes it, in the locale's encoding with no
    // byte order mark, in one piece; then given to the one writer of the
    // user's files, which keeps the file's owner, group, names and
    // attributes, and leaves the earlier file whole when the save fails.
    SaveFailure failure;
    bool written = false;
    {
        WaitCursor wait;
        const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(toPlainText());
        written = writeReplacing(QFile::encodeName(a_fileName).constData(), bytes.constData(), size_t(bytes.size()),
                                 failure);
    }
    if (!written) {
        const QString reason = QString::fromLocal8Bit(failure.reason().c_str());
        Prompts::current().tell(this, QMessageBox::Warning, tr("MDI"),
                                tr("Cannot write file %1:\n%2.").arg(a_fileName, reason));
        return false;
    }
    // Comes after the write because the canonical path of a file that does not exist is empty.
    setCurrentFile(a_fileName);
    emit saved();
    return true;
}

// The bytes shown as U+FFFD are gone once the file is written over.
bool MdiChild::mayReplaceUndecodableBytes(const QString& a_fileName)
{
    // curFile is canonical after a load, so reaching the same file through a symbolic link still
    // asks. Saving to another path leaves the original bytes in place and needs no question.
    if (!m_undecodable || QFileInfo(a_fileName).canonicalFilePath() != curFile)
        return true;
    return Prompts::current().ask(this, QMessageBox::Warning, tr("MDI"),
                                  tr("%1 holds bytes that cannot be shown, which appear as %2.\n"
                                     "Saving writes %2 in their place and the original bytes are lost.\n"
                                     "Do you want to save it anyway?")
                                      .arg(a_fileName, replacementSign()),
                                  QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

QString MdiChild::userFriendlyCurrentFile() const
{
    return strippedName(curFile);
}

QString MdiChild::strippedName(const QString& a_fullFileName)
{
    return QFileInfo(a_fullFileName).fileName();
}

bool MdiChild::hasSelection() const
{
    return textCursor().hasSelection();
}

void MdiChild::setTemporaryFolder(const QString& a_folder)
{
    s_temporaryFolder = a_folder;
}

// With no selection the word under the cursor is wrapped: "**" on both sides turns bold into
// **bold**. With no word there either, just the prefix and suffix are inserted. The edit block
// makes it all one undo step.
void MdiChild::markdownSelection(const char* a_prefix, const char* a_suffix)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    QString text = cursor.selection().toPlainText();
    if (text.isEmpty()) {
        cursor.select(QTextCursor::WordUnderCursor);
        text = cursor.selection().toPlainText();
    }
    cursor.removeSelectedText();
    cursor.insertText(QString::fromUtf8(a_prefix) + text + QString::fromUtf8(a_suffix));
    cursor.endEditBlock();
}

void MdiChild::insertText(const char* a_text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(QString::fromUtf8(a_text));
    cursor.endEditBlock();
}

void MdiChild::del()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void MdiChild::closeEvent(QCloseEvent* a_event)
{
    if (maybeSave())
        a_event->accept();
    else
        a_event->ignore();
}

void MdiChild::documentWasModified()
{
    setWindowModified(document()->isModified());
}

void MdiChild::setCurrentFile(const QString& a_fileName)
{
    curFile = QFileInfo(a_fileName).canonicalFilePath();
    isUntitled = false;
    // What was written is what the editor shows.
    m_undecodable = false;
    document()->setModified(false);
    setWindowModified(false);
    setWindowTitle(userFriendlyCurrentFile() + QStringLiteral("[*]"));
}

bool MdiChild::maybeSave()
{
    if (!document()->isModified())
        return true;
    const QMessageBox::StandardButton answer = Prompts::current().ask(
        this, QMessageBox::Warning, tr("MDI"),
        tr("'%1' has been modified.\nDo you want to save your changes?").arg(userFriendlyCurrentFile()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // A cancelled file dialog or failed write returns false here too, so the window stays open
    // with its changes.
    if (answer == QMessageBox::Save)
        return save();
    return answer != QMessageBox::Cancel;
}

void MdiChild::newTempName()
{
    // Removes the previous file and clears tmpFile, so that it stays empty if creation fails
    // below.
    removeTempFile();
    QByteArray path = QFile::encodeName(s_temporaryFolder + QStringLiteral("/tmpfile-XXXXXX.pdf"));
    // mkstemps fills in the X's within path itself and creates the file, which reserves the name.
    // The 4 is the length of ".pdf" and must change with that suffix.
    const int descriptor = ::mkstemps(path.data(), 4);
    if (descriptor < 0) {
        // Without its file the document simply has no preview.
        YQ_LOG_ERROR("error:   Cannot make the preview file %s: %s", path.constData(), std::strerror(errno));
        return;
    }
    ::close(descriptor);
    tmpFile = QFile::decodeName(path);
}

void MdiChild::removeTempFile()
{
    if (tmpFile.isEmpty())
        return;
    ::unlink(QFile::encodeName(tmpFile).constData());
    // An empty name makes a repeated call do nothing.
    tmpFile.clear();
}

void MdiChild::watchModifications()
{
    // The unique connection keeps a second load in the same window from connecting the slot twice.
    connect(document(), &QTextDocument::contentsChanged, this, &MdiChild::documentWasModified,
            Qt::UniqueConnection);
    documentWasModified();
}
