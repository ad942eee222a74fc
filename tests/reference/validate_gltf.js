// Runs the Khronos glTF validator on a .glb file for tests/io/test_gltf_validator.cpp.
//
//   node tests/reference/validate_gltf.js <file.glb>
//
// Prints the counts of errors, warnings, infos and hints, then every message. Exits 0 when the file has
// no error and no warning, 1 when it has any, 2 when it cannot be read or validated at all.
import { readFileSync } from "node:fs";
import validator from "gltf-validator";

const SEVERITY = ["error", "warning", "info", "hint"];

const path = process.argv[2];
if (!path) {
    console.error("usage: node validate_gltf.js <file.glb>");
    process.exit(2);
}

let bytes;
try {
    bytes = new Uint8Array(readFileSync(path));
} catch (error) {
    console.error(`${path}: ${error.message}`);
    process.exit(2);
}

try {
    // maxIssues 0: every message, so that a failing test shows them all.
    const report = await validator.validateBytes(bytes, {
        uri: path,
        format: "glb",
        maxIssues: 0,
        writeTimestamp: false,
    });
    const issues = report.issues;
    console.log(
        `errors ${issues.numErrors} warnings ${issues.numWarnings} infos ${issues.numInfos} hints ${issues.numHints}`,
    );
    for (const { severity, code, pointer, message } of issues.messages)
        console.log(`${SEVERITY[severity] ?? severity} ${code} ${pointer ?? ""}: ${message}`);
    process.exit(issues.numErrors > 0 || issues.numWarnings > 0 ? 1 : 0);
} catch (error) {
    console.error(`${path}: the validator could not read the file: ${error}`);
    process.exit(2);
}
