"""Common start-up of the fake servers: bind 127.0.0.1 on the port given by --port
(0 picks a free one), announce it on stdout, serve until SIGTERM.

The announcement "listening on 127.0.0.1:<port>" is the only thing a fake writes to
standard output; the C++ test helper reads it. Logs go to standard error."""

import argparse
import http.server
import signal
import sys
import threading


def arguments(description, extra=None):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--port", type=int, default=0)
    if extra:
        extra(parser)
    return parser.parse_args()


def serve(handler_class, port):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler_class)
    server.daemon_threads = True

    def stop(_signum, _frame):
        # shutdown() waits for serve_forever(), so it must run on another thread.
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(f"listening on 127.0.0.1:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
    return 0


class QuietHandler(http.server.BaseHTTPRequestHandler):
    """Logs requests to standard error, never to standard output."""

    def log_message(self, fmt, *args):
        sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))
