// The zip of a batch's outputs, packed apart from the page so that a big batch never
// pauses it. Only the zip library is loaded here, never the program.
// In:  { type: "zip-files", files: [{ path, bytes }] }, as many as the page sends; then
//      { type: "zip" }
// Out: { type: "zipped", bytes }, or { type: "failed", message }.
import { zipSync } from "fflate";

const zipFiles = {}; // the outputs to zip, by their paths in the zip

self.onmessage = ({ data }) => {
    if (data.type === "zip-files") {
        for (const file of data.files) zipFiles[file.path] = file.bytes;
        return;
    }
    if (data.type !== "zip") return;
    try {
        // Stored, not deflated: deflate at any level takes seconds for 20,000 outputs,
        // storing a fraction of a second; the zip is about 2.4 times as big.
        const bytes = zipSync(zipFiles, { level: 0 });
        self.postMessage({ type: "zipped", bytes }, [bytes.buffer]);
    } catch (error) {
        self.postMessage({ type: "failed", message: String(error && error.message || error) });
    }
};
