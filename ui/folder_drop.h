#pragma once
// Folder fields that take a folder dragged from the file manager: a folder
// dropped on the field, or a file inside it, fills the field with the
// folder's path. Other drags (text from another field) act as in any field.

class QLineEdit;
class QMimeData;
class QString;

namespace tolvex {

// The folder that a drag's first local file or folder names: the folder
// itself, or the folder that holds the file; empty when the drag holds no
// local file.
QString dropped_folder(const QMimeData& data);

// Makes `field` take dropped folders as above.
void accept_folder_drops(QLineEdit* field);

} // namespace tolvex
