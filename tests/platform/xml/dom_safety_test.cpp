// Parsing stays safe whatever the document says: entity bombs fail the
// load, external entities and DTDs are never read (from a file or from the
// network), only regular local files are loaded, and libxml2 writes nothing
// on standard error, on any thread.
#include "platform/xml/dom_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace dom_test;

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Each of the nine levels names the one below ten times, so &e9; stands for 10^9 copies of "lol",
// about 3 GB, from less than 1 KB of text.
std::string BillionLaughs() {
    std::string dtd = "<!ENTITY e0 \"lol\">";
    for (int i = 1; i <= 9; ++i)
        dtd += "<!ENTITY e" + std::to_string(i) + " \"" + Repeat("&e" + std::to_string(i - 1) + ";", 10) + "\">";
    return "<?xml version=\"1.0\"?><!DOCTYPE r [" + dtd + "]><r>&e9;</r>";
}

// One entity of 50,000 characters used 50,000 times: 2.5 billion characters from about 200,000.
// Nothing is nested, so a limit on depth alone would not stop it.
std::string QuadraticBlowup() {
    return "<!DOCTYPE r [<!ENTITY a \"" + std::string(50000, 'a') + "\">]><r>" + Repeat("&a;", 50000) + "</r>";
}

TEST_F(DomTest, EntityBombsFailTheLoad) {
    // In the last case &#37; is the character reference for %, so the value of p is a reference to
    // p itself.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"billion laughs", BillionLaughs()},
        {"quadratic blowup", QuadraticBlowup()},
        {"entity loop", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>"},
        {"parameter entity loop", "<!DOCTYPE r [<!ENTITY % p \"&#37;p;\"> %p; ]><r/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Com<IXMLDOMDocument> document = NewDocument();
        // Starts as true, so the check below passes only if the failed load writes the flag.
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_EQ(LoadText(document.Get(), c.text, &loaded), S_FALSE);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        Com<IXMLDOMParseError> error;
        ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
        LONG code = 0;
        EXPECT_EQ(error->get_errorCode(&code), S_OK);
        EXPECT_TRUE(FAILED(code));
    }
}

// A listening socket on the loopback interface: tells whether anyone tried
// to connect.
class Listener {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back for the
    // URL. Test runs side by side cannot clash over a fixed port.
    Listener() {
        // Non-blocking, so that accept in WasContacted returns at once when nobody has connected.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), size), 0);
        // From here the system itself completes connections and queues them, so an attempt made
        // during a parse is still there to be found afterwards.
        EXPECT_EQ(listen(fd_, 8), 0);
        EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size), 0);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~Listener() { close(fd_); }
    const std::string& Url() const { return url_; }
    // Takes one waiting connection off the queue, so a contact is reported once and not again by
    // the next call.
    bool WasContacted() const {
        int client = accept(fd_, nullptr, nullptr);
        if (client >= 0) close(client);
        return client >= 0;
    }

private:
    int fd_ = -1;
    std::string url_;
};

class Refusals : public DomTest {
protected:
    // Must stay above the two strings: members are initialised in the order of declaration, and
    // both files are written through the folder.
    ScratchFolder folder;
    Listener network;
    const std::string secret = folder.Write("secret.txt", "SECRET");
    // Defines x with the same marker text, so a DTD that was read would show up as SECRET where
    // the documents use &x;.
    const std::string definitions = folder.Write("defs.dtd", "<!ENTITY x \"SECRET\">");
};

// Each document loads, and nothing of an external resource shows.
TEST_F(Refusals, ExternalEntitiesAndDtdsAreNeverRead) {
    // The targets on disk really exist and the listener really listens, so an empty text means the
    // resource was not used, not that it could not be found.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"file URL", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>&x;</r>"},
        {"plain path", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r>&x;</r>"},
        {"network", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + network.Url() + "/x\">]><r>&x;</r>"},
        {"public identifier", "<!DOCTYPE r [<!ENTITY x PUBLIC \"-//x//y\" \"" + network.Url() + "/x\">]><r>&x;</r>"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + definitions + "\"> %p; ]><r>&x;</r>"},
        {"external DTD from a file", "<!DOCTYPE r SYSTEM \"" + definitions + "\"><r>&x;</r>"},
        {"external DTD from the network", "<!DOCTYPE r SYSTEM \"" + network.Url() + "/d.dtd\"><r>&x;</r>"},
        {"in an attribute", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r a=\"&x;\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Com<IXMLDOMDocument> document = NewDocument();
        ASSERT_EQ(LoadText(document.Get(), c.text), S_OK) << "the reference expands to nothing";
        Com<IXMLDOMElement> root;
        ASSERT_EQ(document->get_documentElement(root.Out()), S_OK);
        EXPECT_EQ(TextOf(root.Get()), "");
        // Only the last case has the attribute; in the others the selection is empty and the check
        // is skipped.
        Com<IXMLDOMNode> attribute = Select(root.Get(), "@a");
        if (attribute) {
            EXPECT_EQ(TextOf(attribute.Get()), "");
        }
    }
    // A reference relative to a loaded file.
    Com<IXMLDOMDocument> document = NewDocument();
    // The relative name would resolve to the secret file in the same folder, a case that text
    // loaded from memory has no base path for.
    std::string file = folder.Write("ext.xml", "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>");
    ASSERT_EQ(LoadFile(document.Get(), file), S_OK);
    EXPECT_EQ(TextOf(Select(document.Get(), "r").Get()), "");
    // One check covers all the cases above, since a connection from any of them would still be
    // queued.
    EXPECT_FALSE(network.WasContacted());
}

TEST_F(Refusals, OnlyRegularLocalFilesAreLoaded) {
    std::string good = folder.Write("good.xml", "<r>fine</r>");
    // Opening a pipe for reading normally blocks until a writer comes, so a loader that opened it
    // plainly would hang here. /dev/zero in turn never reaches an end.
    std::string fifo = folder.Path() + "/pipe.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"http URL", network.Url() + "/good.xml"},
        {"file URL", "file://" + good},
        {"a folder", folder.Path()},
        {"a pipe with no writer", fifo},
        {"a device", "/dev/zero"},
        {"empty path", ""},
        {"missing file", folder.Path() + "/missing.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Com<IXMLDOMDocument> document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_EQ(LoadFile(document.Get(), c.path, &loaded), S_FALSE);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        Com<IXMLDOMParseError> error;
        ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
        Bstr reason;
        EXPECT_EQ(error->get_reason(reason.Out()), S_OK);
        EXPECT_FALSE(reason.Text().empty());
    }
    Com<IXMLDOMDocument> document = NewDocument();
    // The same file loads by its plain path, which shows that the refusals above are not due to
    // the folder or its contents.
    EXPECT_EQ(LoadFile(document.Get(), good), S_OK);
    EXPECT_FALSE(network.WasContacted());
}

// Standard error, captured into a file for the length of one test.
class CapturedStandardError {
public:
    // capture_ is declared before saved_ and so is already open here. The flush comes before the
    // switch, so that earlier buffered text goes to the real standard error and not into the
    // capture.
    CapturedStandardError() : saved_(dup(STDERR_FILENO)) {
        fflush(stderr);
        dup2(fileno(capture_), STDERR_FILENO);
    }
    // Puts standard error back even when a test leaves early. The file is closed last because
    // Restore reads it.
    ~CapturedStandardError() {
        Restore();
        fclose(capture_);
    }
    // May be called twice, by the test and then by the destructor: saved_ at -1 skips the switch
    // back, and the text is read again from the start.
    std::string Restore() {
        if (saved_ >= 0) {
            fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        std::string text;
        // The duplicated descriptor shares its file position with capture_, so writing has left it
        // at the end.
        rewind(capture_);
        // An int, because a char could not tell the byte 0xFF from EOF.
        for (int c; (c = fgetc(capture_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    FILE* capture_ = tmpfile();
    int saved_;
};

TEST_F(Refusals, LibraryWritesNothingOnStandardError) {
    std::string malformedFile = folder.Write("bad.xml", "<a><b></a>");
    CapturedStandardError captured;
    // A thread of its own: libxml2 keeps its error settings per thread.
    std::thread([&] {
        // A failed ASSERT in here returns from the lambda only; the test itself goes on to the
        // join.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        Com<IXMLDOMDocument> document = NewDocument();
        // Results of these loads are ignored: the texts are there to provoke messages from
        // different parts of the parser, and only the captured output counts.
        const std::string texts[] = {
            "<a><b></a>",
            "<r>&undefined;</r>",
            "<?xml version=\"1.0\" encoding=\"bogus-enc\"?><r/>",
            "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "#part\">]><r>&x;</r>",
            "<!DOCTYPE r [<!ENTITY x SYSTEM \"Z:\\no\\such\\file\">]><r>&x;</r>",
            "<!DOCTYPE r SYSTEM \"" + network.Url() + "/d.dtd\"><r/>",
            "<a:b/>",
            BillionLaughs(),
        };
        for (const std::string& text : texts) LoadText(document.Get(), text);
        LoadFile(document.Get(), malformedFile);
        // The broken expressions below need a document that did load, so that they reach the XPath
        // code.
        ASSERT_EQ(LoadText(document.Get(), "<r><c/></r>"), S_OK);
        for (const char* path : {"c[", "count(", "$v", "f()"}) {
            Com<IXMLDOMNode> node;
            document->selectSingleNode(Bstr(path).Get(), node.Out());
        }
        // Released before CoUninitialize; left to its destructor, the document would be released
        // after COM had been shut down on this thread.
        document.Reset();
        CoUninitialize();
    }).join();
    // The thread has been joined, so nothing it writes can arrive after the capture is read.
    EXPECT_EQ(captured.Restore(), "");
}

} // namespace
