#pragma once
// The files the chat window sends to visitors: the Send File sheet on the current chat, and a file
// the server has stored, sent in the chat that uploaded it after the operator agreed.
#include <QString>
#include <memory>

class WindowChats;
struct ChatWindowNeighbours;

class ChatFiles
{
public:
    ChatFiles(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours);

    // A file the server has stored: after the "Send File" question, sent in the chat uploading it.
    void UploadComplete(const QString &fileName, bool skipConfirmation);
    // The Send File sheet on the current chat; nothing without one.
    void ShowSendFile();

private:
    WindowChats &m_window;
    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
};
