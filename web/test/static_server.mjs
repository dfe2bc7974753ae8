// A small static file server on 127.0.0.1 for the browser tests and the benchmark:
// serves one directory with the page's Content-Security-Policy, and counts what it
// was asked for.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

const kTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
};

// Serves `directory` (or answers 404 to everything when it is null) with `headers` on
// every answer. Resolves to { origin, requests, close } once listening; `requests`
// lists every path asked for.
export function startServer(directory, headers = {}) {
    const requests = [];
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
        requests.push(path);
        const file = directory && join(directory, normalize(path === "/" ? "/index.html" : path));
        try {
            if (!file || !file.startsWith(directory)) throw new Error("outside");
            const body = await readFile(file);
            response.writeHead(200, { "Content-Type": kTypes[extname(file)] ?? "application/octet-stream", ...headers });
            response.end(body);
        } catch {
            response.writeHead(404, headers);
            response.end();
        }
    });
    return new Promise((resolve) => {
        server.listen(0, "127.0.0.1", () => {
            resolve({
                origin: `http://127.0.0.1:${server.address().port}`,
                requests,
                close: () => new Promise((done) => server.close(done)),
            });
        });
    });
}
