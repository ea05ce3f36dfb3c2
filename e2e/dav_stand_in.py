"""Stand-ins for a WebDAV server, for the answers and faults a real one will not give on demand:
the handler base they share, the multistatus listing they answer with, and serving one on loopback
for the length of a test."""
import http.server
import threading

XML = [("Content-Type", "application/xml")]


def member(href, collection):
    """One resource of a multistatus listing."""
    kind = "<D:collection/>" if collection else ""
    return (f"<D:response><D:href>{href}</D:href><D:propstat><D:prop><D:resourcetype>{kind}"
            "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>")


def multistatus(members):
    return ('<?xml version="1.0"?><D:multistatus xmlns:D="DAV:">' + "".join(members)
            + "</D:multistatus>").encode()


class StandIn(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0)))

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_listing(self, members):
        self.answer(207, multistatus(members), XML)


def serve(test, handler, wrap_socket=None):
    """Serves `handler` on 127.0.0.1 until `test` ends; gives the server."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if wrap_socket:
        server.socket = wrap_socket(server.socket)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    test.addCleanup(server.server_close)
    test.addCleanup(server.shutdown)
    return server
