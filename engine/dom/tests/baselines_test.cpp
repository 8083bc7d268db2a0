#include <gtest/gtest.h>

#include "engine/dom/assertion.h"
#include "engine/dom/tests/dom_fixture.h"

namespace html {
namespace {

using testing::give_box;
using testing::make_box;

// Every font has lines 16 high with the baseline 12 below their top.
class font_view : public view {
public:
  bool font_line_metrics(const html::style&, int& line_height, int& ascent) override {
    line_height = 16;
    ascent = 12;
    return true;
  }
};

// A line of text as a text block lays it out: 16 high, the baseline 12 below its top.
class text_line : public testing::box_element {
public:
  text_line() : box_element(tag::t_text) {}
  bool first_line_metrics(view*, int& ascent, int& descent, int& line) override {
    ascent = 0;
    descent = 16;
    line = 12;
    return true;
  }
  bool line_metrics(view* v, int& ascent, int& descent, int& line) override {
    return first_line_metrics(v, ascent, descent, line);
  }
};

// paragraph (content at 0, 0)
//   first  at 0, 0, holding a line
//   second at 0, 40 with a bottom padding of 3, holding a line
//   placed at 0, 90, absolutely positioned, holding a line
struct lines_scene {
  tool::handle<font_view> v{new font_view()};
  tool::handle<document> doc{new document()};
  tool::handle<element> paragraph, first, second, placed;
  lines_scene() {
    doc->set_view(v.ptr());
    v->set_doc(doc.ptr());
    give_box(doc.ptr(), 0, 0, 500, 500);
    paragraph = make_box(tag::t_p, doc.ptr(), 0, 0, 200, 100);
    first = make_box(tag::t_span, paragraph.ptr(), 0, 0, 50, 16);
    second = make_box(tag::t_span, paragraph.ptr(), 0, 40, 50, 16);
    second->layout->padding.bottom = 3;
    placed = make_box(tag::t_span, paragraph.ptr(), 0, 90, 50, 16);
    placed->style->position = position_absolute;
    for (element* e : {first.ptr(), second.ptr(), placed.ptr()}) {
      tool::handle<element> line(new text_line());
      e->append_child(line.ptr(), nullptr);
      give_box(line.ptr(), 0, 0, 50, 16);
    }
  }
  ~lines_scene() { doc->set_view(nullptr); }
};

TEST(ElementBaselines, LineMetricsComeFromTheLastAndFirstLines) {
  lines_scene s;
  view* v = s.v.ptr();
  int ascent = -1, descent = -1, line = -1;
  ASSERT_TRUE(s.paragraph->line_metrics(v, ascent, descent, line));
  // The positioned child is out of flow; the second line is 40 down and 3 deeper.
  EXPECT_EQ(ascent, 40);
  EXPECT_EQ(descent, 16 + 3);
  EXPECT_EQ(line, 12);
  ASSERT_TRUE(s.paragraph->first_line_metrics(v, ascent, descent, line));
  EXPECT_EQ(ascent, 0);

  s.paragraph->style->overflow_y = overflow_hidden;  // its lines stay inside
  EXPECT_FALSE(s.paragraph->line_metrics(v, ascent, descent, line));
  EXPECT_FALSE(s.paragraph->first_line_metrics(v, ascent, descent, line));

  // A line break answers from its font, which the window host supplies.
  tool::handle<element> br = make_box(tag::t_br, s.first.ptr(), 0, 0, 0, 16);
  ASSERT_TRUE(br->line_metrics(v, ascent, descent, line));
  EXPECT_EQ(ascent, 0);
  EXPECT_EQ(descent, 16);
  EXPECT_EQ(line, 12);
  view bare;
  EXPECT_THROW(br->line_metrics(&bare, ascent, descent, line), engine_assertion);
}

TEST(ElementBaselines, BaselineMetricsByVerticalAlignment) {
  struct row {
    const char* name;
    int vertical_align, display;
    bool lines;
    int top, bottom, height;
  };
  // The paragraph's layers: 1 above and 2 below; its height for no base is 100 (given),
  // its vertical edges 5 (a 5px top margin in its style). Its last line lies 40 down:
  // the baseline 1 + 40 + 12 from the top, 16 - 12 + 3 + 2 from the bottom.
  const row rows[] = {
      {"raised to cover the height", style_value::unset, display_block, true, 103 - 9, 9, 103},
      {"inline: no covering height", 0, display_inline, true, 53, 9, 0},
      {"no lines: from the box", 6, display_block, false, 100 + 0 + 9, 4, 0},
      {"middle", 2, display_block, true, 0, 0, 105},
      {"text-bottom", 8, display_block, true, 0, 0, 105},
      {"other", 9, display_block, true, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    lines_scene s;
    view* v = s.v.ptr();
    element& p = *s.paragraph;
    p.layout->margin.top = 1;
    p.layout->margin.bottom = 2;
    p.layout->baseline_top = 9;
    p.layout->baseline_bottom = 4;
    p.style->height = length(100);
    p.style->margin[1].set(5, unit_px);
    p.style->vertical_align = r.vertical_align;
    p.style->display = r.display;
    if (!r.lines)
      for (element* c : {s.first.ptr(), s.second.ptr()}) c->style->position = position_absolute;
    int top = -1, bottom = -1, height = -1;
    p.baseline_metrics(v, top, bottom, height);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(bottom, r.bottom);
    EXPECT_EQ(height, r.height);
  }
}

}  // namespace
}  // namespace html
