/*
 * Passes the main window's editing and insert commands on to the document that activeMdiChild
 * returns; a null result makes the command a no-op. Clipboard, select-all, undo and redo calls end
 * in QTextEdit itself. The markdown commands put marks around the selection or the word under the
 * cursor, and the insert commands place a fixed marker text at the cursor.
 */
#include "MdiWindow.h"

#include "MdiChild.h"

// Editing and insert commands act on the active document, when there is one.

void MdiWindow::cut()
{
    if (MdiChild* child = activeMdiChild())
        child->cut();
}

void MdiWindow::copy()
{
    if (MdiChild* child = activeMdiChild())
        child->copy();
}

void MdiWindow::paste()
{
    if (MdiChild* child = activeMdiChild())
        child->paste();
}

void MdiWindow::selectAll()
{
    if (MdiChild* child = activeMdiChild())
        child->selectAll();
}

void MdiWindow::del()
{
    // Does nothing without a selection; the character after the cursor is not deleted.
    if (MdiChild* child = activeMdiChild())
        child->del();
}

void MdiWindow::undo()
{
    // A markdown command is one edit block, so a single undo takes back both of its marks.
    if (MdiChild* child = activeMdiChild())
        child->undo();
}

void MdiWindow::redo()
{
    if (MdiChild* child = activeMdiChild())
        child->redo();
}

void MdiWindow::bold()
{
    if (MdiChild* child = activeMdiChild())
        child->bold();
}

void MdiWindow::italic()
{
    if (MdiChild* child = activeMdiChild())
        child->italic();
}

void MdiWindow::quote()
{
    if (MdiChild* child = activeMdiChild())
        child->quote();
}

void MdiWindow::heading1()
{
    // The marks go around the selection or word, not to the start of the line: Title becomes #
    // Title #.
    if (MdiChild* child = activeMdiChild())
        child->heading1();
}

void MdiWindow::heading2()
{
    if (MdiChild* child = activeMdiChild())
        child->heading2();
}

void MdiWindow::heading3()
{
    if (MdiChild* child = activeMdiChild())
        child->heading3();
}

void MdiWindow::heading4()
{
    if (MdiChild* child = activeMdiChild())
        child->heading4();
}

void MdiWindow::horizontalRule()
{
    if (MdiChild* child = activeMdiChild())
        child->horizontalRule();
}

void MdiWindow::timestamp()
{
    if (MdiChild* child = activeMdiChild())
        child->timestamp();
}

void MdiWindow::pageNumber()
{
    if (MdiChild* child = activeMdiChild())
        child->pageNumber();
}

void MdiWindow::pageCount()
{
    if (MdiChild* child = activeMdiChild())
        child->pageCount();
}

void MdiWindow::date()
{
    // Inserts the literal marker, not today's date, and replaces selected text.
    if (MdiChild* child = activeMdiChild())
        child->insertText("[DATE]");
}

void MdiWindow::time()
{
    if (MdiChild* child = activeMdiChild())
        child->insertText("[TIME]");
}

void MdiWindow::tableOfContents()
{
    if (MdiChild* child = activeMdiChild())
        child->insertText("[%TOC]");
}

// These commands do nothing to a document yet.
void MdiWindow::code() {}
void MdiWindow::hyperlink() {}
void MdiWindow::image() {}
void MdiWindow::unorderedList() {}
void MdiWindow::orderedList() {}
void MdiWindow::find() {}
void MdiWindow::findNext() {}
void MdiWindow::findPrevious() {}
void MdiWindow::goToLine() {}

// The settings dialog opens through its own connection to the Options action.
void MdiWindow::options() {}
// Saving every document at once is not offered.
void MdiWindow::saveAll() {}
