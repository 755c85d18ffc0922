#!/usr/bin/env python3
"""Demo interface server for tovrin (Python standard library only).

Serves, below http://HOST:PORT/tovrin-client/:
  getWindowScale.html   the window-size reply  {"code":C,"data":{"width":W,"height":H}}
  index.htm             a demo cashier page (top-up and payment) with a control
                        for each of the eight window.external commands
  tips/*.htm            tips pages for the popup: they report ready on load
  missing.htm           answers 404, so the client shows its local error page

usage: demo_server.py [--host 127.0.0.1] [--port 8080] [--width 990] [--height 690] [--code 0]
"""
import argparse
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

PAGE_HEAD = """<!DOCTYPE html>
<html>
<head>
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<meta charset="utf-8">
<title>%(title)s</title>
<style>
  body { margin: 0; font-family: "Segoe UI", Arial, sans-serif; color: #333; background: #fff; }
  .bar { background: #2ecc71; color: #fff; padding: 10px 18px; font-size: 18px; }
  .wrap { padding: 16px 18px; }
  .cards { overflow: hidden; }
  .card { float: left; width: 150px; margin: 0 12px 12px 0; padding: 14px; border: 1px solid #dfe6e9; text-align: center; cursor: pointer; }
  .card b { display: block; font-size: 22px; color: #27ae60; }
  .card.sel { border-color: #2ecc71; background: #eafaf1; }
  .pay { margin: 10px 0 18px; }
  .pay label { margin-right: 16px; }
  button { padding: 7px 14px; margin: 0 6px 8px 0; border: 1px solid #2ecc71; background: #fff; color: #27ae60; cursor: pointer; }
  button.main { background: #2ecc71; color: #fff; }
  #status { margin-top: 8px; padding: 8px; background: #f5f6fa; font-size: 13px; }
  h2 { font-size: 15px; margin: 18px 0 8px; color: #636e72; }
</style>
<script>
function ext() { return window.external; }
function call(name, args) {
  try {
    var e = ext();
    if (args.length === 0) e[name]();
    else if (args.length === 1) e[name](args[0]);
    else if (args.length === 2) e[name](args[0], args[1]);
    else e[name](args[0], args[1], args[2]);
    say(name + " sent");
  } catch (err) { say(name + " failed: " + (err.message || err.number)); }
}
function say(text) { var s = document.getElementById("status"); if (s) s.innerHTML = text; }
</script>
</head>
"""

CASHIER = PAGE_HEAD % {"title": "Cashier"} + """<body>
<div class="bar">Internet caf&eacute; cashier &mdash; seat <span id="seat">A-12</span></div>
<div class="wrap">
  <h2>Top up your account</h2>
  <div class="cards" id="cards">
    <div class="card" onclick="pick(this, 10)"><b>10.00</b>2 hours</div>
    <div class="card" onclick="pick(this, 20)"><b>20.00</b>5 hours</div>
    <div class="card" onclick="pick(this, 50)"><b>50.00</b>14 hours</div>
    <div class="card" onclick="pick(this, 100)"><b>100.00</b>30 hours</div>
  </div>
  <div class="pay">
    <label><input type="radio" name="pay" checked> Cash at the counter</label>
    <label><input type="radio" name="pay"> Card</label>
    <label><input type="radio" name="pay"> Mobile wallet</label>
  </div>
  <button class="main" onclick="payNow()">Pay now</button>
  <div>Balance: <b id="balance">0.00</b></div>

  <h2>Window</h2>
  <button onclick="call('app_minimize', [])">Minimise</button>
  <button onclick="call('app_maxmize', [])">Maximise</button>
  <button onclick="call('app_window_size', ['690', '990'])">990 &times; 690</button>
  <button onclick="call('app_window_size', ['768', '1024'])">1024 &times; 768</button>
  <button onclick="call('app_close', [])">Close tovrin</button>

  <h2>Tips popup</h2>
  <button onclick="call('app_show_pop', ['0', '0', location.protocol + '//' + location.host + '/tovrin-client/tips/welcome.htm'])">Show a tip</button>
  <button onclick="call('app_show_pop', ['120', '40', location.protocol + '//' + location.host + '/tovrin-client/tips/offer.htm'])">Show an offer at 40, 120</button>

  <h2>Start with Windows</h2>
  <button onclick="call('app_start_with_windows', ['1'])">Start tovrin at logon</button>
  <button onclick="call('app_start_with_windows', ['0'])">Do not start at logon</button>

  <h2>Pages</h2>
  <button onclick="call('app_exec_js_fun', ['from the cashier page', 'refresh'])">Run refresh() here</button>
  <button onclick="location.href = '/tovrin-client/missing.htm'">Open a missing page</button>
  <div id="status">Ready.</div>
</div>
<script>
var amount = 0, balance = 0;
function pick(card, value) {
  var cards = document.getElementById("cards").getElementsByTagName("div");
  for (var i = 0; i < cards.length; i++) cards[i].className = "card";
  card.className = "card sel";
  amount = value;
  say("Selected " + value.toFixed(2));
}
function payNow() {
  if (!amount) { say("Choose an amount first."); return; }
  balance += amount;
  document.getElementById("balance").innerHTML = balance.toFixed(2);
  say("Paid " + amount.toFixed(2) + ". Thank you!");
}
// Called by the tips popup through app_exec_js_fun.
function refresh(source) { say("refresh() called " + source + " at " + new Date().toLocaleTimeString()); }
window.onload = function () { call('app_doc_ok', []); };
</script>
</body>
</html>
"""

TIP = PAGE_HEAD % {"title": "Tip"} + """<body>
<div class="bar" style="font-size:14px">%(title)s</div>
<div class="wrap" style="font-size:13px">
  <p>%(text)s</p>
  <button onclick="call('app_exec_js_fun', ['from the tips popup', 'refresh'])">Refresh the cashier page</button>
  <button onclick="call('app_close', [])">Close</button>
</div>
<script>window.onload = function () { call('app_doc_ok', []); };</script>
</body>
</html>
"""

TIPS = {
    "welcome.htm": {"title": "Welcome", "text": "Top up 50.00 or more and get two extra hours."},
    "offer.htm": {"title": "Tonight's offer", "text": "Night pass from 22:00: 8 hours for 25.00."},
}

NOT_FOUND = "<html><body><h1>404</h1><p>No such page.</p></body></html>"


class Handler(BaseHTTPRequestHandler):
    server_version = "tovrin-demo/1.0"

    def do_GET(self):  # noqa: N802 (the standard library's name)
        path = urlsplit(self.path).path
        if path == "/tovrin-client/getWindowScale.html":
            body = json.dumps(self.server.size_reply)
            return self.reply(200, body, "application/json")
        if path == "/tovrin-client/index.htm":
            return self.reply(200, CASHIER)
        if path.startswith("/tovrin-client/tips/"):
            tip = TIPS.get(path.rsplit("/", 1)[-1])
            if tip:
                return self.reply(200, TIP % tip)
        return self.reply(404, NOT_FOUND)

    def reply(self, status, body, content_type="text/html; charset=utf-8"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        # The browser control renders with its newest engine only when asked.
        self.send_header("X-UA-Compatible", "IE=edge")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, fmt, *args):
        sys.stderr.write("demo-server: %s\n" % (fmt % args))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080, help="port (default 8080; 0 picks a free one)")
    parser.add_argument("--width", type=int, default=990)
    parser.add_argument("--height", type=int, default=690)
    parser.add_argument("--code", type=int, default=0, help="reply code; anything but 0 makes the client use its default size")
    args = parser.parse_args(argv)
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    server.size_reply = {"code": args.code, "data": {"width": args.width, "height": args.height}}
    print("demo-server: listening on http://%s:%d" % server.server_address[:2], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
