#pragma once

#include "Folders.h"

#include <QByteArray>
#include <QMainWindow>
#include <QModelIndex>
#include <QNetworkAccessManager>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class DocStyle;
class DocTemplate;
class MdiChild;
struct DocTemplateItem;
struct TextRoleProperties;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QNetworkReply;
class QSignalMapper;
class QTcpServer;
class Ui_MainWindow;
class UiContext;

// The main window: the document area with its tabs, the project and preview
// docks, and the slots behind every action and panel of the form.
class MdiWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MdiWindow(QWidget* a_parent = nullptr);
    ~MdiWindow() override;

    // Binds the built form and its owner to the window; called once at start-up.
    void init(Ui_MainWindow* a_ui, UiContext* a_uiContext);

    // Exports the active document to the file without asking; the reason
    // of a failure, or an empty text when the PDF was written.
    QString exportPDFTo(const QString& a_fileName);
    // The listener's answer to one request.
    static QByteArray previewReply(const QByteArray& a_request, const QByteArray& a_body);

    // True when a document window shows the file afterwards.
    bool openFile(const QString& a_fileName);
    MdiChild* activeMdiChild() const;
    // The sub-window showing the file (under any path leading to it), or null.
    QMdiSubWindow* findMdiChild(const QString& a_fileName) const;
    bool loadFile(const QString& a_fileName);
    // Puts the file first in the recent files.
    void setCurrentFile(const QString& a_fileName);
    void updateRecentFileActions();
    void readSettings();
    void writeSettings();

protected:
    void closeEvent(QCloseEvent* a_event) override;
    void dragEnterEvent(QDragEnterEvent* a_event) override;
    void dropEvent(QDropEvent* a_event) override;

public slots:
    void newFile();
    void open();
    void save();
    void saveAs();
    void exportPDF();
    void handleRequest();
    // Virtual so that tests can see the panels ask for a refresh.
    virtual void updatePreview();
    void setWebPreviewURL(QString fileName);
    void reloadWebPreview();
    void refreshWebPreview();
    void refreshPreviewNow();
    void setAutoRefreshEnabled(bool a_enable);
    void setToolbarLabelsEnabled(bool a_enable);
    void setToolbarSmall(bool a_small);
    void newStyle();
    void deleteStyle();
    void newTemplate();
    void deleteTemplate();
    void newPalette();
    void editPalette();
    void paletteChanged();
    void templateChanged();
    void pageMarginsChanged();
    void removeTemplateItem();
    void addTemplateItem();
    void moveTemplateItemUp();
    void moveTemplateItemDown();
    void cut();
    void copy();
    void paste();
    void bold();
    void italic();
    void quote();
    void code();
    void heading1();
    void heading2();
    void heading3();
    void heading4();
    void hyperlink();
    void image();
    void unorderedList();
    void orderedList();
    void horizontalRule();
    void timestamp();
    void pageNumber();
    void pageCount();
    void date();
    void time();
    void tableOfContents();
    void options();
    void saveAll();
    void selectAll();
    void del();
    void undo();
    void redo();
    void find();
    void findNext();
    void findPrevious();
    void goToLine();
    void support();
    void website();
    void cascadeSubWindows();
    void tileSubWindows();
    void tabSubWindows();
    void updateActions();
    MdiChild* createMdiChild();
    void switchLayoutDirection();
    void setActiveSubWindow(QWidget* window);
    void changeRootObject(const QModelIndex& index);
    void changePropertiesObject(const QModelIndex& index);
    void checkForUpdates();
    void checkProgress(qint64 bytesReceived, qint64 bytesTotal);
    void checkFinished();
    void downloadUpdate();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished();
    void installUpdate();
    void installProgress(qint64 bytesReceived, qint64 bytesTotal);
    void installFinished();
    void restart();
    void updateProjectSettingsOnWidgetChange();
    void updateProjectSettingsOnTextChange();

private slots:
    void saveProject();

public slots:
    void populateProjectDialogValues();
    void passwordShow();
    void passwordHide();
    void openRecentFile();

public:
    // The inspector: the objects view (whose root is also dumped to a file),
    // the projects view and the properties view.
    void updateObjectTree(QObject* a_object);
    void changeProjectTree(QObject* a_object);
    void updatePropertiesView(QObject* a_object);

private:
    void showSampleTrees();
    void connectActions();
    void connectPanels();
    void connectDialogs();
    void removeUnusedDocks();
    void rebuildViewMenu(MdiChild* a_active);
    void addWindowEntry(QMenu* a_menu, int a_position, QMdiSubWindow* a_window, MdiChild* a_active);
    void rebuildFileMenu();
    bool confirmMoreDroppedFiles();
    void detachDocuments();
    void populateStyleValues(int a_styleIndex);
    void fillTextRoles(const DocStyle& a_style, uint32_t a_word);
    void showTextRole(const TextRoleProperties& a_role);
    bool storePalette(DocStyle& a_style, const std::string& a_oldName, const std::string& a_newName,
                      uint32_t a_word);
    void populateTemplateValues(int a_templateIndex);
    void fillTemplateItemList(const std::vector<DocTemplateItem>& a_items, int a_row);

    // Export and preview.
    QString outputFileName();
    void outputPDF(bool a_preview);
    QString selectedTemplatePath() const;
    QString convertToPdf(const QString& a_text, const QString& a_output, bool a_preview);
    void updateHtmlPreview(const QString& a_text);

    bool saveTemplateFile(DocTemplate& a_template, const QString& a_path);
    void announceNewFile(const char* a_label, const char* a_kind);
    void announceDelete(const QString& a_path);
    void moveTemplateItem(int (DocTemplate::*a_move)(int));

    // The loopback listener.
    void setupServer();

    static const int MaxRecentFiles = 5;
    QAction* recentFileActions[MaxRecentFiles] = {};
    QAction* recentFileSeparator = nullptr;
    bool previewBusy = false;
    bool previewPending = false;
    bool autoRefresh = false;
    bool updatingMetadata = false;
    bool populatingPanels = false;
    bool paletteIsNew = false;
    QByteArray previewData;
    QTcpServer* previewServer = nullptr;
    QMdiArea* mdiArea = nullptr;
    QSignalMapper* subWindowMapper = nullptr;
    Ui_MainWindow* ui = nullptr;
    UiContext* uiContext = nullptr;
    QString previewFileName;
    QString previewTemplatePath; // the template of the preview's last rendering
    QNetworkAccessManager networkManager;
    QNetworkReply* updateCheckReply = nullptr;
    QNetworkReply* updateDownloadReply = nullptr;
    std::string latestVersion;
    std::string latestVersionUrl;
};
