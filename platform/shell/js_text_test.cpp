// Script strings reach C++ whole: a NUL inside a command name stays part of
// the name, answers go back with their length, and rejection texts keep what
// follows a NUL.
#include "platform/shell/js_text.hpp"

#include <gtest/gtest.h>

namespace shell = tellavor::platform::shell;

namespace {

// Runs the conversions against a real script context, so each expectation covers both the script
// engine's side and the C++ side. Js owns one context per test, and the values eval returns belong
// to the test, which releases them before the context goes.
struct Js {
  JSCContext* context = jsc_context_new();
  ~Js() { g_object_unref(context); }
  JSCValue* eval(const char* code) { return jsc_context_evaluate(context, code, -1); }
};

}  // namespace

TEST(JsText, StringPropertiesKeepEveryCharacter) {
  Js js;
  JSCValue* message =
      js.eval(R"(({cmd: 'natal_chart\u0000zzz', nul: '\u0000', empty: '', ru: 'Москва', n: 7, o: {}}))");
  ASSERT_TRUE(jsc_value_is_object(message));
  struct Case {
    const char* name;
    std::optional<std::string> want;
  };
  // The explicit lengths keep std::string from stopping at the NUL: 11 letters, one NUL and 3 more
  // make 15.
  const Case cases[] = {
      {"cmd", std::string("natal_chart\0zzz", 15)},
      {"nul", std::string(1, '\0')},
      {"empty", std::string()},
      {"ru", std::string("Москва")},
      {"n", std::nullopt},
      {"o", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::js_string_property(message, c.name), c.want) << c.name;
  }
  g_object_unref(message);
}

TEST(JsText, NewStringsCarryTheirLength) {
  Js js;
  // Eleven bytes with the NUL counted; without the length the text would end after 7. All are
  // ASCII, so the script's length is 11 too.
  const std::string text("{\"a\":\"x\0y\"}", 11);
  JSCValue* v = shell::js_new_string(js.context, text);
  jsc_context_set_value(js.context, "answer", v);
  JSCValue* length = js.eval("answer.length");
  EXPECT_EQ(jsc_value_to_int32(length), 11);
  EXPECT_EQ(shell::js_string(v), text);
  g_object_unref(length);
  g_object_unref(v);
}

TEST(JsText, ErrorTextsShowNulsAsEscapes) {
  EXPECT_EQ(shell::page_error_text(std::string("Command natal_chart\0zzz not found", 33)),
            "Command natal_chart\\u0000zzz not found");
  EXPECT_EQ(shell::page_error_text(std::string("\0\0", 2)), "\\u0000\\u0000");
  EXPECT_EQ(shell::page_error_text("Не удалось открыть файл эфемерид: x"), "Не удалось открыть файл эфемерид: x");
}
