// When QX_TEST_LOCALE names a locale, every scene test runs under it. CTest runs the whole suite once more under a
// decimal-comma locale: scene text must read and write the same whatever locale the host process has set.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>

namespace {

class LocaleEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("QX_TEST_LOCALE");
        if (!name || !*name) return;
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << "locale not installed: " << name;
        std::locale::global(std::locale(name));
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << name << " has no decimal comma";
    }
};

[[maybe_unused]] testing::Environment* const localeEnvironment =
    testing::AddGlobalTestEnvironment(new LocaleEnvironment);

} // namespace
