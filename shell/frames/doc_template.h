// How documents are made, found and named: CDVLDocTemplate, the one
// template of sketch documents (their strings, default titles, the rule
// that a document already open is opened again, as a copy), and
// CDvlDocManager, which keeps the open documents in the template's order,
// runs the open and save dialogs with the program's file types, opens
// several files at once and closes documents with their windows.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/documents/document_type.h"

class CChildFrame;
class CScribbleDoc;

// How well a path suits the template.
enum class DocMatch : int32_t {
  kNo = 0,
  kMaybeAttemptForeign = 1,
  kMaybeAttemptNative = 2,
  kYesAttemptForeign = 3,
  kYesAttemptNative = 4,
  kYesAlreadyOpen = 5,  // never answered: an open document is opened again
};

// Room for the copy name a document opened as a copy gets as its path.
inline constexpr size_t kCopyPathWidth = 4096;
inline constexpr size_t kTitleWidth = 128;

class CDVLDocTemplate {
 public:
  // The fields of the document string (resource 129).
  using DocString = DocStringField;
  using enum DocStringField;
  QString GetDocString(DocString field) const { return DocumentTypeString(field); }

  /* The document's title becomes the next untitled name (at most 127 bytes). */
  void SetDefaultTitle(CScribbleDoc* document);
  /*
  ** A path with the template's extension attempts the native format, any
  ** other may; a document that has the path open already is never
  ** answered (*match stays null), so the path is opened a second time.
  */
  DocMatch MatchDocType(const QString& path, CScribbleDoc** match) const;
  /*
  ** A new document (empty path) or the document of a file, with its child
  ** frame and view in the main frame's document area; null when it cannot
  ** be made or read (the user was told; nothing stays).
  */
  CScribbleDoc* OpenDocumentFile(const QString& path);

 private:
  int32_t untitledCount_ = 0;  // for the whole run
};

class CDvlDocManager {
 public:
  CDVLDocTemplate& Template() { return template_; }
  /* The open documents, in the template's order. */
  std::vector<CScribbleDoc*> Documents() const;

  /* File New: an untitled document with one page in its own window. */
  CScribbleDoc* OnFileNew();
  /* File Open: the open dialog; every file chosen is opened in turn, in the order given. */
  void OnFileOpen();
  /*
  ** Opens a file through the template; a document opened as a copy gets
  ** a free copy name (its file's name without the extension, "... 的副本")
  ** as its path name and is marked modified, so that saving asks for a name.
  */
  CScribbleDoc* OpenDocumentFile(const QString& path);

  /*
  ** Runs the open or save dialog titled with the string id over the main
  ** frame (PromptFileName). The save dialog sets the saving document's save
  ** kind from the chosen name's own extension, else from the type chosen
  ** (the native type clears the handheld flag). The names chosen; false for
  ** Cancel.
  */
  bool DoPromptFileName(QStringList* names, int32_t titleId, uint32_t flags, bool open, CScribbleDoc* saving);

  /* Asks every modified document to be saved; false when the user cancelled. */
  bool SaveAllModified();
  /* Closes every document and its windows without asking. */
  void CloseAllDocuments();
  /* Closes the document's windows and destroys it. */
  void CloseDocument(CScribbleDoc* document);

  /* Adds a document the template made (the manager owns it). */
  void AddDocument(std::unique_ptr<CScribbleDoc> document);

 private:
  CDVLDocTemplate template_;
  std::vector<std::unique_ptr<CScribbleDoc>> documents_;
};

/* The program's one document manager. */
CDvlDocManager& DocManager();
