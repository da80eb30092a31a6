/*
 * Passes the parent to QTextEdit and adds no behaviour.
 */
#include "TextEdit.h"

TextEdit::TextEdit(QWidget* a_parent)
    : QTextEdit(a_parent)
{
}

TextEdit::~TextEdit() = default;
