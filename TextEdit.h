#pragma once

#include <QTextEdit>

// The description box of the bug report form.
class TextEdit : public QTextEdit {
public:
    explicit TextEdit(QWidget* a_parent = nullptr);
    ~TextEdit() override;
};
