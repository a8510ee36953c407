// The filter table: one row per registered filter, each filter reading only its row, reading a
// missing input as the row's default, and an unknown name or input failing loudly in strict mode
// and passing quietly (logged once) otherwise.
#include "image_test_support.h"

#include "platform/image/filter.h"
#include "platform/image/filter_registry.h"
#include "platform/image/filter_table.h"
#include "support/scoped_switch.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

namespace tx {
namespace {

const PixelRect kTableFrame {0, 0, 48, 32};

Image tablePicture()
{
    return test::bgraImage(kTableFrame.width, kTableFrame.height, [](int x, int y) {
        return test::Rgba8 {
            std::uint8_t(30 + 4 * x), std::uint8_t(20 + 6 * y), std::uint8_t(x > y ? 210 : 50), 255};
    });
}

// Every picture input of the row given the test picture, nothing else.
FilterParams picturesOf(const FilterRow& row)
{
    FilterParams p;
    for (const FilterInput& in : row.inputs)
        if (std::holds_alternative<Image>(in.value))
            p.set(std::string(in.key), tablePicture());
    return p;
}

bool samePixels(const Image& a, const Image& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const test::PixelGrid ga = test::renderGrid(a, kTableFrame), gb = test::renderGrid(b, kTableFrame);
    return ga.px.size() == gb.px.size()
        && std::memcmp(ga.px.data(), gb.px.data(), ga.px.size() * sizeof(ga.px[0])) == 0;
}

class StrictTable : public testing::Test {
protected:
    const test::ScopedSwitch strict_ {[] { setStrictFilters(true); }, [] { setStrictFilters(false); }};
};

TEST(FilterTable, HoldsOneRowForEveryRegisteredFilterAndEachKeyOnce)
{
    std::vector<std::string_view> rows;
    for (const FilterRow& r : filterTable()) {
        rows.push_back(r.name);
        std::set<std::string_view> keys;
        for (const FilterInput& in : r.inputs)
            EXPECT_TRUE(keys.insert(in.key).second) << r.name << " lists " << in.key << " twice";
        EXPECT_EQ(filterRow(r.name), &r);
    }
    EXPECT_EQ(rows, registeredFilterNames());
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(filterRow("CINoSuchFilter"), nullptr);
}

// A filter that reads a key its row lacks throws here; one given every input at its row's default
// draws what it draws with none given, so the row holds the values the filter uses.
TEST_F(StrictTable, EveryFilterReadsOnlyItsRowAndAMissingInputIsTheRowsDefault)
{
    for (const FilterRow& row : filterTable()) {
        FilterParams bare = picturesOf(row), full = bare;
        for (const FilterInput& in : row.inputs)
            if (!std::holds_alternative<Image>(in.value))
                full.set(std::string(in.key), in.value);
        Image a, b;
        ASSERT_NO_THROW(a = Filter::apply(row.name, bare)) << row.name;
        ASSERT_NO_THROW(b = Filter::apply(row.name, full)) << row.name;
        EXPECT_TRUE(samePixels(a, b)) << row.name;
    }
}

TEST_F(StrictTable, AnUnknownNameOrInputThrowsNamingIt)
{
    struct Case {
        const char* filter;
        FilterParams params;
        const char* named;
    };
    const Case cases[] = {
        {"CIGaussianBlurr", {{"inputImage", tablePicture()}}, "CIGaussianBlurr"},
        {"CIGaussianBlur", {{"inputImage", tablePicture()}, {"inputRadious", 4.0}}, "inputRadious"},
        // A generator has no input picture.
        {"CIRandomGenerator", {{"inputImage", tablePicture()}}, "inputImage"},
    };
    for (const Case& c : cases) {
        try {
            (void)Filter::apply(c.filter, c.params);
            ADD_FAILURE() << c.filter << " passed";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW((void)Filter::named("CINoSuchFilter"), std::invalid_argument);
    Filter blur = *Filter::named("CIBoxBlur");
    blur.setValue("inputImage", tablePicture());
    blur.setValue("inputAngle", 1.0);
    EXPECT_THROW((void)blur.outputImage(), std::invalid_argument);
    // Asking whether the layer has a filter is no fault.
    EXPECT_FALSE(Filter::exists("CINoSuchFilter"));
}

#ifdef NDEBUG
// Outside strict mode a release build keeps drawing: an unknown input is not read, an unknown
// filter has no output, and each fault is logged once however often it happens.
std::vector<std::string>* tableMessages = nullptr;
void keepTableMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    tableMessages->push_back(text.toStdString());
}

TEST(FilterTableRelease, AFaultPassesAsBeforeAndIsLoggedOnce)
{
    std::vector<std::string> messages;
    tableMessages = &messages;
    const QtMessageHandler was = qInstallMessageHandler(keepTableMessage);
    const Image in = tablePicture();
    // Names of their own, so that no other test has logged them first.
    Image blurred, misspelt;
    for (int i = 0; i < 3; ++i) {
        blurred = Filter::apply("CIBoxBlur", {{"inputImage", in}, {"inputRadius", 3.0}});
        misspelt = Filter::apply(
            "CIBoxBlur", {{"inputImage", in}, {"inputRadius", 3.0}, {"inputTableTestOnly", 1.0}});
        EXPECT_TRUE(Filter::apply("CITableTestOnly", {{"inputImage", in}}).isNull());
    }
    qInstallMessageHandler(was);
    tableMessages = nullptr;
    EXPECT_TRUE(samePixels(blurred, misspelt));
    const auto count = [&](const char* part) {
        return std::count_if(messages.begin(), messages.end(),
            [part](const std::string& m) { return m.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("inputTableTestOnly"), 1);
    EXPECT_EQ(count("CITableTestOnly"), 1);
}
#endif

class TableUses : public FilterUseRecorder {
public:
    void used(std::string_view filter, const std::vector<std::string>& keys) override
    {
        seen.emplace_back(filter, keys);
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
};

TEST(FilterTable, TheRecorderSeesEachApplicationWithItsKeys)
{
    TableUses uses;
    ASSERT_EQ(setFilterUseRecorder(&uses), nullptr);
    (void)Filter::apply("CIColorControls", {{"inputImage", tablePicture()}, {"inputSaturation", 0.5}});
    EXPECT_EQ(setFilterUseRecorder(nullptr), &uses);
    (void)Filter::apply("CIColorInvert", {{"inputImage", tablePicture()}});
    ASSERT_EQ(uses.seen.size(), 1u);
    EXPECT_EQ(uses.seen[0].first, "CIColorControls");
    EXPECT_EQ(uses.seen[0].second, (std::vector<std::string> {"inputImage", "inputSaturation"}));
}

} // namespace
} // namespace tx
