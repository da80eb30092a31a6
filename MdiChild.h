#pragma once

#include <QTextEdit>

class MarkdownHighlighter;

// One markdown document: the editor itself, its file, and the temporary PDF
// the preview renders it into.
class MdiChild : public QTextEdit {
    Q_OBJECT

public:
    MdiChild();
    ~MdiChild() override;

    void newFile();
    bool loadFile(const QString& a_fileName);
    bool save();
    bool saveAs();
    bool saveFile(const QString& a_fileName);

    QString userFriendlyCurrentFile() const;
    // The whole text as typed. The editor's own plain text turns no-break
    // spaces into blanks, which would change the file at every save.
    QString toPlainText() const;
    static QString strippedName(const QString& a_fullFileName);
    QString currentFile() const { return curFile; }
    // Empty when no temporary PDF could be made: the document has no preview.
    QString tmpFileName() const { return tmpFile; }
    bool hasSelection() const;

    // Where temporary PDFs are made; "/var/tmp" unless changed.
    static void setTemporaryFolder(const QString& a_folder);

    void markdownSelection(const char* a_prefix, const char* a_suffix);
    void insertText(const char* a_text);

    void bold() { markdownSelection("**", "**"); }
    void italic() { markdownSelection("*", "*"); }
    void quote() { markdownSelection("`", "`"); }
    void heading1() { markdownSelection("# ", " #"); }
    void heading2() { markdownSelection("## ", " ##"); }
    void heading3() { markdownSelection("### ", " ###"); }
    void heading4() { markdownSelection("#### ", " ####"); }
    void horizontalRule() { insertText("----------"); }
    void timestamp() { insertText("[TIMESTAMP]"); }
    void pageNumber() { insertText("[PAGENUM]"); }
    void pageCount() { insertText("[PAGECOUNT]"); }
    void del();

signals:
    void closing();
    void documentContentsChanged();
    // After every successful save, whoever asked for it.
    void saved();

protected:
    void closeEvent(QCloseEvent* a_event) override;

private slots:
    void documentWasModified();

private:
    void setCurrentFile(const QString& a_fileName);
    bool maybeSave();
    // False when the user would rather keep a file whose undecodable bytes a save replaces.
    bool mayReplaceUndecodableBytes(const QString& a_fileName);
    void newTempName();
    void removeTempFile();
    void watchModifications();

    QString curFile;
    QString tmpFile;
    bool isUntitled = true;
    // The file read last held bytes the locale's codec has no character for.
    bool m_undecodable = false;
    MarkdownHighlighter* highlighter = nullptr;
};
