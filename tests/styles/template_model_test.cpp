/*
 * Fills DocTemplate objects in memory and checks what the item list, page bounds and columns read
 * back as after edits. The list tests share two helpers: templateWithItems names the items by
 * position, and order joins those names, so a whole list compares as one short string such as
 * "0213". A table case builds its own template, so a move in one case can't disturb the next.
 */
#include "DocTemplate.h"

#include <gtest/gtest.h>

namespace {

// A template whose items are told apart by their text: "0", "1", ...
DocTemplate templateWithItems(int a_count)
{
    DocTemplate result;
    for (int i = 0; i < a_count; ++i) {
        result.AddItem(DocItemType::Label);
        // A copy is changed and stored back through UpdateItem. The loop adds one item per pass,
        // so the item just added sits at index i.
        DocTemplateItem item = result.Items().back();
        item.text = std::to_string(i);
        result.UpdateItem(i, item);
    }
    return result;
}

// Texts are joined without a separator, so the string tells positions apart only while texts are
// one character long.
std::string order(const DocTemplate& a_template)
{
    std::string texts;
    for (const DocTemplateItem& item : a_template.Items())
        texts += item.text;
    return texts;
}

TEST(TemplateModel, FreshTemplateHoldsTheBuiltInValues)
{
    DocTemplate fresh;
    EXPECT_TRUE(fresh.Items().empty());
    Point topLeft, bottomRight;
    fresh.PageBounds(topLeft, bottomRight);
    EXPECT_EQ(topLeft, Point(60, 120));
    EXPECT_EQ(bottomRight, Point(535.276f, 781.89f));
    int columns = 0;
    float spacing = 0;
    fresh.Columns(columns, spacing);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(spacing, 20.0f);

    fresh.AddItem(DocItemType::Defaults);
    const DocTemplateItem& item = fresh.Items().at(0);
    EXPECT_EQ(item.type, DocItemType::Defaults);
    // The values from here on are those AddItem gives a new item before anything is set.
    EXPECT_EQ(item.role, TemplateRole::Both);
    EXPECT_EQ(item.alpha, 1.0f);
    EXPECT_EQ(item.bgColor, 0xFFFFFFu);
    EXPECT_EQ(item.pos, Point(10, 10));
    EXPECT_EQ(item.size, Point(100, 100));
    EXPECT_EQ(item.font, "Helvetica");
    EXPECT_EQ(item.fontSize, 12.0f);
    EXPECT_EQ(item.fontColor, 0u);
    EXPECT_EQ(item.fillColor, 0u);
    EXPECT_EQ(item.penColor, 0u);
    EXPECT_EQ(item.penWidth, 1.0f);
    EXPECT_EQ(item.penStyle, PenStyle::Solid);
    EXPECT_EQ(int32_t(item.align), 9);
    EXPECT_EQ(int32_t(item.itemAlign), 9);
    EXPECT_EQ(item.text, "undefined");
    EXPECT_EQ(item.file, "undefined");
    EXPECT_TRUE(item.points.empty());
}

// The index handed to the move, the index it returns, and the list afterwards.
struct MoveCase {
    int index;
    int result;
    const char* order;
};

TEST(TemplateModel, MoveItemUpKeepsItemZeroFirst)
{
    // Index 2 swaps "1" and "2" and returns 1, the item's new place. Index 1 would push out item
    // zero, so it stays and returns itself. Indexes outside the list return -1.
    const MoveCase cases[] = {
        {-1, -1, "0123"}, {4, -1, "0123"}, {0, 0, "0123"}, {1, 1, "0123"}, {2, 1, "0213"}, {3, 2, "0132"},
    };
    for (const MoveCase& c : cases) {
        DocTemplate moved = templateWithItems(4);
        EXPECT_EQ(moved.MoveItemUp(c.index), c.result) << c.index;
        EXPECT_EQ(order(moved), c.order) << c.index;
    }
}

TEST(TemplateModel, MoveItemDownKeepsItemZeroFirst)
{
    // Index 1 changes places with "2" and returns 2. Item zero and the last item, 3, stay and
    // return their own index.
    const MoveCase cases[] = {
        {-1, -1, "0123"}, {4, -1, "0123"}, {0, 0, "0123"}, {1, 2, "0213"}, {2, 3, "0132"}, {3, 3, "0123"},
    };
    for (const MoveCase& c : cases) {
        DocTemplate moved = templateWithItems(4);
        EXPECT_EQ(moved.MoveItemDown(c.index), c.result) << c.index;
        EXPECT_EQ(order(moved), c.order) << c.index;
    }
    // With no items even index 0 is outside the list, so the result is -1 and not 0.
    DocTemplate empty;
    EXPECT_EQ(empty.MoveItemDown(0), -1);
    EXPECT_EQ(empty.MoveItemUp(0), -1);
}

TEST(TemplateModel, UpdateAndDeleteIgnoreIndexesOutsideTheList)
{
    DocTemplate edited = templateWithItems(3);
    DocTemplateItem replacement = edited.Items()[0];
    replacement.text = "x";
    replacement.type = DocItemType::Polygon;
    // The nearest indexes outside a list of three, one on either side.
    for (int index : {-1, 3}) {
        edited.UpdateItem(index, replacement);
        edited.DeleteItem(index);
        EXPECT_EQ(order(edited), "012");
    }
    edited.UpdateItem(2, replacement);
    EXPECT_EQ(order(edited), "01x");
    EXPECT_EQ(edited.Items()[2].type, DocItemType::Polygon);
    // Only the moves hold item zero in place; deleting it works and the rest close up.
    edited.DeleteItem(0);
    EXPECT_EQ(order(edited), "1x");
}

TEST(TemplateModel, GeometryIsStoredUnchecked)
{
    DocTemplate page;
    page.SetPageBounds(Point(500, 800), Point(10, 20));
    page.SetColumns(0, -5);
    Point topLeft, bottomRight;
    page.PageBounds(topLeft, bottomRight);
    EXPECT_EQ(topLeft, Point(500, 800));
    EXPECT_EQ(bottomRight, Point(10, 20));
    // The starting values differ from the expected ones, so a getter that wrote nothing would
    // fail.
    int columns = 1;
    float spacing = 0;
    page.Columns(columns, spacing);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(spacing, -5.0f);
}

} // namespace
