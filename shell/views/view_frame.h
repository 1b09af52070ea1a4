// What a sketch view needs of the window that holds it: the view sizes that
// window once to the size a document read has stored, and the window keeps
// that it was sized. The child frame (shell/frames/child_frame.h) is such a
// window; a view held by any other widget leaves it as it is.
#pragma once

class ViewFrame {
 public:
  /* Whether the frame took its size from a document read (once only). */
  virtual bool SizeRestored() const = 0;
  /* The frame took its size from a document read. */
  virtual void MarkSizeRestored() = 0;

 protected:
  ~ViewFrame() = default;
};
