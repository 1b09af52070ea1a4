#include "winport/resource_strings.h"

#include <iterator>

namespace winport {

namespace {

struct ResourceStringRow {
  int32_t id;
  const char* text;
};

// id                          text
constexpr ResourceStringRow kResourceStrings[] = {
    {kStringLowMemoryText, "内存不足，请保存您的文件然后关闭一些程序在重新启动Dravelin。"},
    {kStringLowMemoryCaption, "内存不足"},
    {kStringAxisExponentMarker, "×10"},
    {kStringColorChooserCaption, "颜色选区器"},
    {kStringColorMenuLabel, "菜单颜色(&M):"},
    {kStringAddToColorMenu, "把颜色添加到菜单(&A)"},
};

}  // namespace

const char* ResourceString(int32_t id) {
  for (const ResourceStringRow& row : kResourceStrings) {
    if (row.id == id) return row.text;
  }
  return "";
}

}  // namespace winport
