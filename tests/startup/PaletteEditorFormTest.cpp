/*
 * Checks the palette editor form in the state setupUi leaves it. Each test gets a new dialog
 * filled by SetUp, then reads its widgets through the m_ui pointers or by object name through
 * label(). The dialog is not shown here, so the checks cover properties of the widgets and not
 * painted pixels.
 */
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ColorWheel.h"
#include "StartupSupport.h"
#include "ToneGradient.h"
#include "ui_PaletteEditor.h"

namespace {
class PaletteEditorForm : public ::testing::Test {
protected:
    // The resources are registered before setupUi because the scheme button test expects icons
    // that are not null, and those are built while the form is set up.
    void SetUp() override
    {
        initTarnivelleResources();
        m_ui.setupUi(&m_dialog);
    }
    // Searches the whole tree below the dialog and gives null when no QLabel has that object name.
    QLabel* label(const QString& a_name) { return m_dialog.findChild<QLabel*>(a_name); }

    // Owns the widgets setupUi creates; m_ui only points at them.
    QDialog m_dialog;
    Ui_PaletteEditor m_ui;
};

QColor swatchColour(const QLabel* a_label)
{
    // The Active group is named outright, so the answer does not depend on whether the dialog is
    // the active window.
    return a_label->palette().color(QPalette::Active, QPalette::Window);
}

TEST_F(PaletteEditorForm, BuildsEverySwatchFamilyWithItsPlaceholderColour)
{
    const QColor lightBlue(169, 209, 246);
    // Expected colours of rows 2 to 5, the same in each of the four columns. Row 2 uses
    // positions[0] and row 5 uses positions[3].
    const QColor positions[] = {{80, 135, 193}, {85, 152, 193}, {95, 170, 193}, {108, 193, 218}};
    QStringList blue;
    for (int k = 1; k <= 10; ++k)
        blue << QStringLiteral("tint%1").arg(k) << QStringLiteral("tone%1").arg(k) << QStringLiteral("shade%1").arg(k);
    // Row 1 of the palette grid shares the light blue placeholder, which is why the grid loop
    // further down starts at row 2.
    for (int k = 1; k <= 4; ++k)
        blue << QStringLiteral("baseHueSwatch%1").arg(k) << QStringLiteral("paletteHue%1SV1").arg(k);
    for (const QString& name : blue) {
        const QLabel* swatch = label(name);
        // Stops the test before a null label is dereferenced.
        ASSERT_TRUE(swatch) << name.toStdString();
        EXPECT_EQ(swatchColour(swatch), lightBlue) << name.toStdString();
        // A plain label paints its Window colour only when this flag is set; the right palette
        // alone would not show a swatch.
        EXPECT_TRUE(swatch->autoFillBackground()) << name.toStdString();
        EXPECT_TRUE(swatch->text().isEmpty()) << name.toStdString();
    }
    for (int column = 1; column <= 4; ++column)
        for (int row = 2; row <= 5; ++row) {
            // The first arg() fills the lowest numbered marker, so column 2 and row 3 give
            // "paletteHue2SV3".
            const QLabel* swatch = label(QStringLiteral("paletteHue%1SV%2").arg(column).arg(row));
            ASSERT_TRUE(swatch);
            EXPECT_EQ(swatchColour(swatch), positions[row - 2]);
        }
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(label(QStringLiteral("baseHueValue%1").arg(k))->text(), QStringLiteral("#000000"));
}

TEST_F(PaletteEditorForm, OnlyTheFirstSchemeButtonStartsCheckedAndTheyExcludeEachOther)
{
    QPushButton* buttons[] = {m_ui.schemeButton1, m_ui.schemeButton2, m_ui.schemeButton3, m_ui.schemeButton4,
                              m_ui.schemeButton5};
    for (const QPushButton* button : buttons) {
        EXPECT_EQ(button->isChecked(), button == m_ui.schemeButton1);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(44, 44));
    }
    // A click checks the button at once, without an event loop, and exclusivity must then uncheck
    // the first one.
    m_ui.schemeButton3->click();
    EXPECT_FALSE(m_ui.schemeButton1->isChecked());
    EXPECT_TRUE(m_ui.schemeButton3->isChecked());
}

TEST_F(PaletteEditorForm, FixedSizesAndTexts)
{
    EXPECT_EQ(m_dialog.objectName(), QStringLiteral("PaletteEditor"));
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Color Scheme Editor"));
    EXPECT_EQ(m_ui.colorWheel->minimumSize(), QSize(250, 250));
    EXPECT_EQ(m_ui.colorWheel->maximumSize(), QSize(250, 250));
    EXPECT_EQ(m_ui.toneGradient->maximumSize(), QSize(190, 150));
    EXPECT_EQ(m_ui.groupBox_5->maximumHeight(), 100);
    // Qt reads a double ampersand as a literal one rather than a mnemonic, and title() returns the
    // raw text with both.
    EXPECT_EQ(m_ui.groupBox_3->title(), QStringLiteral(" Tints, Tones && Shades"));
    EXPECT_EQ(m_ui.nameLabel->text(), QStringLiteral("Name:"));
    EXPECT_EQ(m_ui.label_4->text(), QStringLiteral("Preview:"));
}

TEST_F(PaletteEditorForm, RetranslatingRestoresThePlaceholderTexts)
{
    // The texts are changed first, so that their return to the placeholders can only come from
    // retranslateUi.
    m_ui.schemeGroup->setTitle(QStringLiteral("Triad"));
    m_ui.baseHueValue2->setText(QStringLiteral("#123456"));
    m_ui.tint4->setText(QStringLiteral("x"));
    m_ui.retranslateUi(&m_dialog);
    EXPECT_EQ(m_ui.schemeGroup->title(), QStringLiteral(" Scheme Mode Name"));
    EXPECT_EQ(m_ui.baseHueValue2->text(), QStringLiteral("#000000"));
    EXPECT_TRUE(m_ui.tint4->text().isEmpty());
}
} // namespace
