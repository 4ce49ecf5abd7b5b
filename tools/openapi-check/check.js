#!/usr/bin/env node
// Checks the OpenAPI description of `ecf serve`.
//
//   node check.js DESCRIPTION.json [SAMPLES.json]
//
// The description is validated as an OpenAPI 3.0 document (its structure
// against the OpenAPI schema, then its references resolved). SAMPLES, when
// given, is {"fit": {"SCHEMA": [value, ...], ...}, "misfit": {...}}: every
// value under "fit" must be valid against components/schemas/SCHEMA of the
// description, every one under "misfit" invalid, so that what the service
// really takes and answers is checked against what the description says, and
// the description is seen to refuse what the service refuses.
//
// Exit status: 0 valid, 1 invalid (each fault on stderr), 2 cannot run.
'use strict';

const fs = require('fs');

function load(path) {
  return JSON.parse(fs.readFileSync(path, 'utf8'));
}

function fail(status, message) {
  process.stderr.write(message + '\n');
  process.exit(status);
}

async function main() {
  const [descriptionPath, samplesPath] = process.argv.slice(2);
  if (!descriptionPath) fail(2, 'usage: node check.js DESCRIPTION.json [SAMPLES.json]');
  let SwaggerParser;
  let Ajv;
  try {
    SwaggerParser = require('@apidevtools/swagger-parser');
    Ajv = require('ajv');
  } catch (e) {
    fail(2, 'the validator is not installed (scripts/install-deps.sh): ' + e.message);
  }
  const description = load(descriptionPath);
  if (description.openapi !== '3.0.3') fail(1, 'not an OpenAPI 3.0.3 document');

  // The validator resolves references in place: it is given a copy.
  try {
    await SwaggerParser.validate(structuredClone(description));
  } catch (e) {
    const details = e.details ? '\n' + JSON.stringify(e.details, null, 2) : '';
    fail(1, 'invalid OpenAPI document: ' + e.message + details);
  }

  if (!samplesPath) return;
  // The description's schemas as JSON Schema: "nullable" is OpenAPI's and
  // known to Ajv; "discriminator" and "example" are annotations here (each
  // step schema names its own operation, so "oneOf" alone picks one).
  const ajv = new Ajv({ strict: false, allErrors: true });
  ajv.addSchema({ $id: 'ecf-serve.json', components: description.components });
  const samples = load(samplesPath);
  let faults = 0;
  let checked = 0;
  for (const [group, shouldFit] of [['fit', true], ['misfit', false]]) {
    for (const [schema, values] of Object.entries(samples[group] || {})) {
      if (!description.components.schemas[schema]) {
        process.stderr.write(`no schema ${schema} in the description\n`);
        faults++;
        continue;
      }
      const validate = ajv.getSchema(`ecf-serve.json#/components/schemas/${schema}`);
      values.forEach((value, i) => {
        checked++;
        if (validate(value) === shouldFit) return;
        faults++;
        const why = shouldFit ? ': ' + JSON.stringify(validate.errors.slice(0, 5)) : '';
        process.stderr.write(`${schema} ${group} sample ${i + 1} ` +
          (shouldFit ? 'does not fit its schema' : 'fits its schema') + why + '\n  ' +
          JSON.stringify(value).slice(0, 400) + '\n');
      });
    }
  }
  if (faults > 0) fail(1, `${faults} of ${checked} samples disagree with the description`);
  process.stdout.write(`valid; ${checked} samples agree with it\n`);
}

main().catch((e) => fail(2, String(e && e.stack ? e.stack : e)));
