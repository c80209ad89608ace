// Argument reading: the argument is found among others, and every failure is
// the shell's "invalid args" text with the reader's reason and no position.
#include "src/args.hpp"

#include <gtest/gtest.h>

namespace app = tellavor::app;

TEST(ReadStringArgument, FindsTheArgumentOrExplains) {
  struct Case {
    std::string_view args;
    std::string want;  // the value, or the error text after "!"
  };
  const Case cases[] = {
      {R"({"query":"Моск"})", "Моск"},
      {R"({"other":[1,{"a":2}],"query":" ab "})", " ab "},
      {R"({"query":"a","query":"b"})", "b"},
      {R"({})", "!invalid args `query` for command `search_places`: command search_places missing required key query"},
      {R"({"query":5})",
       "!invalid args `query` for command `search_places`: invalid type: integer `5`, expected a string"},
      {R"({"query":null})",
       "!invalid args `query` for command `search_places`: invalid type: null, expected a string"},
      {R"([])",
       "!invalid args `query` for command `search_places`: invalid type: sequence, expected a map of arguments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto got = app::read_string_argument(c.args, "query", "search_places");
    if (c.want.starts_with('!')) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), c.want.substr(1));
    } else {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, c.want);
    }
  }
}
