// CScribbleItem: a document as another program's document holds it. There
// is no embedding service here, so this is the least layer that keeps what
// the item does itself: it stores the whole native document into a byte
// archive and reads a document back from one, gives its extent in 0.01 mm,
// and draws the sketch into a context the holder hands it. The document
// makes its one embedded item (CScribbleDoc::OnGetEmbeddedItem) and does
// the storing and loading itself (CScribbleDoc::Serialize). A test holder
// in the suite uses it as an embedding container would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw_port.h"

class CScribbleDoc;
struct DeviceContext;

// The bytes a container keeps for an item, and which way they go.
struct ServerArchive {
  bool storing = true;
  std::vector<uint8_t> bytes;
};

// The aspect an extent is asked for: only the content is the item's to answer.
inline constexpr int32_t kAspectContent = 1;

class CScribbleItem {
 public:
  explicit CScribbleItem(CScribbleDoc* document);
  ~CScribbleItem();
  CScribbleItem(const CScribbleItem&) = delete;
  CScribbleItem& operator=(const CScribbleItem&) = delete;

  /* The document's Serialize, only when this is the document's embedded item (false otherwise). */
  bool Serialize(ServerArchive* archive);
  /*
  ** The content extent: the document's extent rectangle, kept as its
  ** extent size, in 0.01 mm at the screen's resolution. False for another
  ** aspect.
  */
  bool OnGetExtent(int32_t aspect, int32_t* width, int32_t* height);
  /*
  ** Draws the document's current page, the extent rectangle mapped onto
  ** the holder's rectangle of width by height device pixels. False without
  ** a page or an extent.
  */
  bool OnDraw(DeviceContext* dc, int32_t width, int32_t height);

 private:
  CScribbleDoc* document_;
  DrawPort port_;
};
