/*
 * Checks the stored preferences path, the settings forwarded to the UI services, and the default
 * text style of each category. The forwarding test installs a small table of its own and puts the
 * previous one back before trying the call without it.
 */
#include "core/services/host_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prefs/category_styles.h"
#include "core/services/ui_services.h"

namespace {

// The services table holds plain function pointers, which can't capture, so the fakes work through
// these globals.
int32_t g_dpi = 0;
std::vector<int32_t> g_barItems;
int32_t Dpi() { return g_dpi; }
void BarItem(int32_t index) { g_barItems.push_back(index); }

TEST(HostSettingsTest, PreferencesPathIsKeptWhole) {
  // More than 5000 characters, to show that the path isn't cut to a fixed length.
  std::string longPath = "/home/user/" + std::string(5000, 'a') + "/Dravelin Preferences.dat";
  SetPreferencesPath(longPath);
  EXPECT_EQ(GetPreferencesPath(), longPath);
  SetPreferencesPath("");
  EXPECT_TRUE(GetPreferencesPath().empty());
}

TEST(HostSettingsTest, ScreenResolutionAndBarItemGoThroughTheServices) {
  UiServices services = {.UpdateMotionBarItem = BarItem, .GetScreenPixelsPerInch = Dpi};
  const UiServices* previous = InstallUiServices(&services);
  int16_t resolution = 100;
  g_dpi = 144;
  GetScreenResolution(&resolution);
  EXPECT_EQ(resolution, 144);
  g_dpi = 0;  // no answer keeps the stored value
  GetScreenResolution(&resolution);
  EXPECT_EQ(resolution, 144);
  ForwardInvalidateToolboxItem(6);
  EXPECT_EQ(g_barItems, std::vector<int32_t>{6});
  InstallUiServices(previous);
  ForwardInvalidateToolboxItem(3);  // no table: nothing happens
  EXPECT_EQ(g_barItems.size(), 1u);
}

TEST(CategoryStylesTest, FontOneAndSizeByCategory) {
  for (int32_t category = 0; category <= 7; ++category) {
    TextStyle style;
    // A non-default value beforehand proves that the call really resets bold.
    style.bold = 2;
    DefaultCategoryTextStyle(category, &style);
    EXPECT_EQ(style.font, 1);
    EXPECT_EQ(style.size, category == 4 ? 10 : 12);
    EXPECT_EQ(style.bold, 0);
    EXPECT_EQ(style.red, 0);
    EXPECT_EQ(style.nesting, 0);
  }
}

}  // namespace
